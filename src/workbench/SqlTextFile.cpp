/*
 * Loads and saves SQL text files for the workbench. Reading opens the file and strips a UTF-8
 * byte-order mark. It refuses content holding control characters other than tab, newline, carriage
 * return and form feed. The text is kept as it is when it is valid UTF-8, and otherwise converted
 * from ISO 8859-1. Writing goes through QSaveFile. Every failure raises std::runtime_error
 * carrying a translated message.
 */
#include "workbench/SqlTextFile.h"

#include "text/TextEncoding.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace orv::workbench {

namespace {

// Uses the "TFQueryBuilder" translation context, so these messages are translated alongside the
// dialog's own.
QString Tr(const char* text) {
    return QCoreApplication::translate("TFQueryBuilder", text);
}

bool IsBinary(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r' && ch != '\f')
            return true;
    }
    return false;
}

} // namespace

std::string ReadSqlTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            Tr("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            Tr("Cannot read file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    // The BOM is removed before the binary and UTF-8 checks, so it never reaches the editor as
    // text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (IsBinary(bytes))
        throw std::runtime_error(
            Tr("The file \"%1\" is not a text file.").arg(fileName).toStdString());
    const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // Pure ASCII passes this check and is returned unchanged. Any other bytes that fail it are
    // taken as ISO 8859-1 and widened to UTF-8.
    if (text::IsValidUtf8(content))
        return std::string(content);
    return text::Latin1ToUtf8(content);
}

void WriteSqlTextFile(const QString& fileName, const std::string& text) {
    QSaveFile file(fileName);
    // A failed open, a short write or a failed commit all raise the same error. A QSaveFile that
    // is never committed leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit())
        throw std::runtime_error(
            Tr("Cannot write file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
}

} // namespace orv::workbench
