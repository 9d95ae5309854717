#pragma once

namespace orv::test {

// The start and end of a test process that uses the embedded Firebird engine.
//
// The engine unloads its plugin library when it shuts down, and LeakSanitizer's exit check
// then reads that library's thread-local storage after it was freed and crashes. Keeping the
// library mapped for the whole process avoids that; stopping the engine after the last test
// means none of its threads is still running when the check stops every thread.
void BeginFirebirdTestProcess();
void EndFirebirdTestProcess();

} // namespace orv::test
