/*
 * Prints a pivot report to PDF through Qt into a temporary file, which is committed only after
 * printing succeeds. WritePivotPdfFile can run without an existing application object. It then
 * creates a QGuiApplication for the call, offscreen unless a platform is already chosen. If the
 * existing application is not a GUI one, the call fails.
 */
#include "cube/export/PivotExport.h"
#include "cube/export/PivotExportFile.h"
#include "cube/ui/PivotPdfFile.h"
#include "cube/ui/TPivotReport.h"

#include <QGuiApplication>
#include <QPdfWriter>

namespace orv::cube::ui {

// Summarises the filter-area fields as "Filter: A, B (3 shown)", counting shown values only for
// fields that have a shown list; empty when there is no filter field.
QString PivotFilterText(const pivot::TPivotDefinition& definition) {
    QStringList parts;
    for (const pivot::TPivotField* field : definition.AreaFields(pivot::TPivotArea::pvaFilter)) {
        QString part = QString::fromStdString(field->DisplayCaption());
        if (field->shownValues)
            part += QStringLiteral(" (%1 shown)").arg(field->shownValues->size());
        parts << part;
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Filter: ") + parts.join(QStringLiteral(", "));
}

void WritePivotPdf(const TPivotReport& report, const std::string& path) {
    TPivotExportFile file(path);
    {
        QPdfWriter writer(QString::fromStdString(file.TemporaryPath()));
        writer.setTitle(report.Settings().title);
        writer.setCreator(QStringLiteral("Orvalon"));
        // 600 dots per inch.
        writer.setResolution(600);
        if (!report.Print(writer))
            throw TPivotExportError("Cannot write the file " + path);
    }
    file.Commit();
}

} // namespace orv::cube::ui

namespace orv::cube::ui {

void WritePivotPdfFile(std::shared_ptr<const pivot::TPivotResult> result,
                       const pivot::TPivotDefinition& definition, const std::string& path) {
    // Created only when no application exists, and destroyed on return, after the report is
    // written.
    std::unique_ptr<QGuiApplication> application;
    if (!QCoreApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, since QGuiApplication keeps references to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "orvalon";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        throw TPivotExportError("PDF files can only be written by a program with Qt GUI support");
    }
    const TPivotReport report(std::move(result), PivotFilterText(definition),
                              TPivotReportSettings::Defaults());
    WritePivotPdf(report, path);
}

} // namespace orv::cube::ui
