// The builder's optional layout storage: the SQL text, where each window stands and the
// points of each link, kept in a settings file between runs.

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/ui/TCustomQueryBuilder.h"

#include <QCoreApplication>
#include <QSettings>
#include <algorithm>
#include <map>
#include <memory>

namespace orv::qb::ui {

namespace {

// Group that holds the escaped SQL text; it is removed at the start of every write.
const char* const DiagramSection = "Diagram properties";

// Writes the SQL text, then one group per window (named by its key) with its geometry, then one
// group per link (named by its storage key) with numbered PointX/PointY pairs. GetSQL and the
// encoding may raise; WriteLayoutTo turns that into the returned message.
void WriteLayout(TCustomQueryBuilder& builder, QSettings& settings) {
    // Removed even when IncludeSQL is off, so that an SQL text left from an earlier write is not
    // read back later.
    settings.remove(DiagramSection);
    if (builder.Storage().IncludeSQL) {
        settings.beginGroup(DiagramSection);
        settings.setValue("SQL",
                          QString::fromStdString(EncodePascalString(builder.GetSQL(), '"', '#')));
        settings.endGroup();
    }
    for (const auto& window : builder.Canvas().TableWindows()) {
        const QString section = QString::fromStdString(window->Key());
        // Clearing first drops keys the window or link no longer has. A link once stored with 6
        // points and now with 4 would otherwise keep PointX4 and PointX5, and ReadLayout would
        // pick them up.
        settings.remove(section);
        settings.beginGroup(section);
        settings.setValue("Left", window->Left());
        settings.setValue("Top", window->Top());
        settings.setValue("Height", window->Height());
        settings.setValue("Width", window->Width());
        settings.endGroup();
    }
    for (const auto& link : builder.Canvas().LinkList()) {
        const QString section = QString::fromStdString(link->StorageKey());
        settings.remove(section);
        settings.beginGroup(section);
        for (int i = 0; i < link->PointCount(); ++i) {
            settings.setValue(QString("PointX%1").arg(i), link->Points()[i].x());
            settings.setValue(QString("PointY%1").arg(i), link->Points()[i].y());
        }
        settings.endGroup();
    }
    // Flushing here lets status() report write failures before StatusError reads it.
    settings.sync();
}

// Missing or non-integer values come back as -1. Callers treat any negative value as "not stored",
// so a stored negative coordinate is ignored too.
int ReadInt(QSettings& settings, const char* key) {
    bool ok = false;
    const int value = settings.value(key, -1).toInt(&ok);
    return ok ? value : -1;
}

// SetSQL runs first and rebuilds the canvas, so the windows and links positioned afterwards are
// those of the stored statement, each matched to its group by key.
void ReadLayout(TCustomQueryBuilder& builder, QSettings& settings) {
    if (builder.Storage().IncludeSQL) {
        settings.beginGroup(DiagramSection);
        const std::string sql = settings.value("SQL").toString().toStdString();
        settings.endGroup();
        // A statement that does not parse raises here, which skips all geometry; ReadLayoutFrom
        // reports the message.
        builder.SetSQL(DecodePascalString(sql, '"', '#'));
    }
    for (const auto& window : builder.Canvas().TableWindows()) {
        settings.beginGroup(QString::fromStdString(window->Key()));
        const int left = ReadInt(settings, "Left");
        const int top = ReadInt(settings, "Top");
        if (left >= 0)
            window->SetLeft(left);
        if (top >= 0)
            window->SetTop(top);
        if (const int height = ReadInt(settings, "Height"); height >= 0)
            window->SetHeight(height);
        if (const int width = ReadInt(settings, "Width"); width >= 0)
            window->SetWidth(width);
        settings.endGroup();
    }
    for (const auto& link : builder.Canvas().LinkList()) {
        settings.beginGroup(QString::fromStdString(link->StorageKey()));
        // Points by ascending index, whatever order the keys come in.
        std::map<int, QPoint> points;
        // Key order is not numeric. mid(6) strips "PointX", so "PointX10" gives 10, and the map
        // places it after 2, not between 1 and 2.
        for (const QString& key : settings.childKeys()) {
            if (!key.startsWith("PointX"))
                continue;
            bool ok = false;
            const int index = key.mid(6).toInt(&ok);
            if (!ok)
                continue;
            // A point is kept only when both its X and its matching Y are stored and neither is
            // negative.
            const int x = settings.value(key, -1).toInt();
            const int y = settings.value(QString("PointY%1").arg(index), -1).toInt();
            if (x >= 0 && y >= 0)
                points[index] = QPoint(x, y);
        }
        settings.endGroup();
        // With fewer than 4 usable points the link keeps the points it already has.
        if (points.size() >= 4) {
            std::vector<QPoint> ordered;
            for (const auto& [index, point] : points)
                ordered.push_back(point);
            link->SetPoints(std::move(ordered));
        }
        // Runs whether or not the points were replaced.
        link->UpdateGeometry();
    }
    builder.Canvas().viewport()->update();
}

// The reason a settings store could not be read or written, or nothing when it could.
std::optional<std::string> StatusError(const QSettings& settings) {
    // Statuses other than the two listed errors give no message.
    switch (settings.status()) {
    case QSettings::NoError:
        return std::nullopt;
    case QSettings::AccessError:
        return "Cannot access the layout store \"" + settings.fileName().toStdString() + "\".";
    case QSettings::FormatError:
        return "The layout store \"" + settings.fileName().toStdString() +
               "\" is not a settings file.";
    }
    return std::nullopt;
}

// The desktop's own settings store, under the program's name.
std::unique_ptr<QSettings> NativeStore(const std::string& path) {
    // The application's name is passed as the organization and the stored path as the application
    // name, which selects QSettings' native user-scope store.
    return std::make_unique<QSettings>(QCoreApplication::applicationName(),
                                       QString::fromStdString(path));
}

} // namespace

// Exceptions become the message; otherwise the store's status decides.
std::optional<std::string> TCustomQueryBuilder::WriteLayoutTo(QSettings& settings) {
    try {
        WriteLayout(*this, settings);
    } catch (const std::exception& e) {
        return e.what(); // the model cannot be written as SQL
    }
    return StatusError(settings);
}

std::optional<std::string> TCustomQueryBuilder::ReadLayoutFrom(QSettings& settings) {
    std::optional<std::string> error;
    // The read is bracketed so the canvas does not paint half-restored. The exception is caught
    // inside, so EndUpdate always runs.
    BeginUpdate();
    try {
        ReadLayout(*this, settings);
        error = StatusError(settings);
    } catch (const std::exception& e) {
        error = e.what(); // the stored SQL does not parse
    }
    EndUpdate();
    return error;
}

std::optional<std::string> TCustomQueryBuilder::SaveToIniFile(const std::string& fileName) {
    // An INI file at fileName. The values written are flushed by WriteLayout's sync.
    QSettings settings(QString::fromStdString(fileName), QSettings::IniFormat);
    return WriteLayoutTo(settings);
}

std::optional<std::string> TCustomQueryBuilder::LoadFromIniFile(const std::string& fileName) {
    QSettings settings(QString::fromStdString(fileName), QSettings::IniFormat);
    return ReadLayoutFrom(settings);
}

std::optional<std::string> TCustomQueryBuilder::SaveLayout() {
    // A store named only by blanks counts as no store, and the call reports nothing.
    if (FStorage.StorageType == qstIniFile && !Trim(FStorage.IniFileName).empty())
        return SaveToIniFile(FStorage.IniFileName);
    if (FStorage.StorageType == qstRegistry && !Trim(FStorage.RegistryPath).empty()) {
        const auto settings = NativeStore(FStorage.RegistryPath);
        // The native store is emptied completely, so windows no longer in the diagram leave no
        // groups behind. The INI path only removes the groups it rewrites.
        settings->clear();
        return WriteLayoutTo(*settings);
    }
    return std::nullopt;
}

std::optional<std::string> TCustomQueryBuilder::LoadLayout() {
    if (FStorage.StorageType == qstIniFile && !Trim(FStorage.IniFileName).empty())
        return LoadFromIniFile(FStorage.IniFileName);
    if (FStorage.StorageType == qstRegistry && !Trim(FStorage.RegistryPath).empty())
        return ReadLayoutFrom(*NativeStore(FStorage.RegistryPath));
    return std::nullopt;
}

} // namespace orv::qb::ui
