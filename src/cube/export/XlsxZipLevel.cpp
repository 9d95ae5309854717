// The deflate level of the workbook's zip container.
//
// libxlsxwriter compresses every part at zlib's default level and offers no option to change
// it. For a large pivot the worksheet part is some hundred megabytes of highly repetitive XML,
// and at the default level compressing it takes most of the export's time; the fastest level
// takes a third of that for a file about a third larger, which every spreadsheet reads alike.
// So the program supplies minizip's entry point itself: libxlsxwriter's call resolves to this
// definition (an executable's symbols come first in the dynamic linker's search), which
// passes the call on to minizip with the fastest level. Nothing else in the program writes zip
// files through minizip. Where libxlsxwriter carries minizip inside, this is never called and
// the workbook is written at the default level, as before.

#include "cube/export/XlsxZipLevel.h"

#include <dlfcn.h>
#include <zlib.h>

extern "C" {

int zipOpenNewFileInZip4_64(void* file, const char* filename, const void* zipfi,
                            const void* extrafield_local, unsigned size_extrafield_local,
                            const void* extrafield_global, unsigned size_extrafield_global,
                            const char* comment, int method, int level, int raw, int windowBits,
                            int memLevel, int strategy, const char* password,
                            unsigned long crcForCrypting, unsigned long versionMadeBy,
                            unsigned long flagBase, int zip64) {
    using TOpen = int (*)(void*, const char*, const void*, const void*, unsigned, const void*,
                          unsigned, const char*, int, int, int, int, int, int, const char*,
                          unsigned long, unsigned long, unsigned long, int);
    static const auto next = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (!next)
        return -104; // minizip's ZIP_INTERNALERROR: the write fails and is reported
    if (method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION)
        level = Z_BEST_SPEED;
    return next(file, filename, zipfi, extrafield_local, size_extrafield_local, extrafield_global,
                size_extrafield_global, comment, method, level, raw, windowBits, memLevel, strategy,
                password, crcForCrypting, versionMadeBy, flagBase, zip64);
}

} // extern "C"

namespace orv::cube {

void UseFastXlsxZipLevel() {}

} // namespace orv::cube
