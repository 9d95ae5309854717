// The builder's optional layout storage: the SQL text, where each window stands and the
// points of each link, kept in a settings file between runs.

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/ui/TCustomQueryBuilder.h"

#include <QSettings>
#include <algorithm>
#include <map>

namespace orv::qb::ui {

namespace {

const char* const DiagramSection = "Diagram properties";

void WriteLayout(TCustomQueryBuilder& builder, QSettings& settings) {
    settings.remove(DiagramSection);
    if (builder.Storage().IncludeSQL) {
        settings.beginGroup(DiagramSection);
        settings.setValue("SQL",
                          QString::fromStdString(EncodePascalString(builder.GetSQL(), '"', '#')));
        settings.endGroup();
    }
    for (const auto& window : builder.Canvas().TableWindows()) {
        const QString section = QString::fromStdString(window->Key());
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
    settings.sync();
}

int ReadInt(QSettings& settings, const char* key) {
    bool ok = false;
    const int value = settings.value(key, -1).toInt(&ok);
    return ok ? value : -1;
}

void ReadLayout(TCustomQueryBuilder& builder, QSettings& settings) {
    if (builder.Storage().IncludeSQL) {
        settings.beginGroup(DiagramSection);
        const std::string sql = settings.value("SQL").toString().toStdString();
        settings.endGroup();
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
        for (const QString& key : settings.childKeys()) {
            if (!key.startsWith("PointX"))
                continue;
            bool ok = false;
            const int index = key.mid(6).toInt(&ok);
            if (!ok)
                continue;
            const int x = settings.value(key, -1).toInt();
            const int y = settings.value(QString("PointY%1").arg(index), -1).toInt();
            if (x >= 0 && y >= 0)
                points[index] = QPoint(x, y);
        }
        settings.endGroup();
        if (points.size() >= 4) {
            std::vector<QPoint> ordered;
            for (const auto& [index, point] : points)
                ordered.push_back(point);
            link->SetPoints(std::move(ordered));
        }
        link->UpdateGeometry();
    }
    builder.Canvas().viewport()->update();
}

} // namespace

bool TCustomQueryBuilder::SaveToIniFile(const std::string& fileName) {
    try {
        QSettings settings(QString::fromStdString(fileName), QSettings::IniFormat);
        WriteLayout(*this, settings);
        return settings.status() == QSettings::NoError;
    } catch (...) {
        return false;
    }
}

bool TCustomQueryBuilder::LoadFromIniFile(const std::string& fileName) {
    BeginUpdate();
    bool ok = true;
    try {
        QSettings settings(QString::fromStdString(fileName), QSettings::IniFormat);
        ReadLayout(*this, settings);
        ok = settings.status() == QSettings::NoError;
    } catch (...) {
        ok = false;
    }
    EndUpdate();
    return ok;
}

bool TCustomQueryBuilder::SaveLayout() {
    if (FStorage.StorageType == qstIniFile && !Trim(FStorage.IniFileName).empty())
        return SaveToIniFile(FStorage.IniFileName);
    if (FStorage.StorageType == qstRegistry && !Trim(FStorage.RegistryPath).empty()) {
        try {
            QSettings settings("Orvalon", QString::fromStdString(FStorage.RegistryPath));
            settings.clear();
            WriteLayout(*this, settings);
            return settings.status() == QSettings::NoError;
        } catch (...) {
            return false;
        }
    }
    return false;
}

bool TCustomQueryBuilder::LoadLayout() {
    if (FStorage.StorageType == qstIniFile && !Trim(FStorage.IniFileName).empty())
        return LoadFromIniFile(FStorage.IniFileName);
    if (FStorage.StorageType == qstRegistry && !Trim(FStorage.RegistryPath).empty()) {
        BeginUpdate();
        bool ok = true;
        try {
            QSettings settings("Orvalon", QString::fromStdString(FStorage.RegistryPath));
            ReadLayout(*this, settings);
        } catch (...) {
            ok = false;
        }
        EndUpdate();
        return ok;
    }
    return false;
}

} // namespace orv::qb::ui
