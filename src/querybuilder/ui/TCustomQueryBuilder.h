#pragma once

#include "querybuilder/ui/TQBComponentOptions.h"
#include "querybuilder/ui/TQBModelSync.h"
#include "querybuilder/ui/TQBTableList.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QFrame>
#include <QIcon>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QSettings;
class QSplitter;
class QTabWidget;

namespace orv::qb {
class TQBFieldDef;
class TQBOperators;
class TQBSelectParser;
struct TQBScriptFormat;
} // namespace orv::qb

namespace orv::qb::ui {

class TQBCriterionPanel;
class TQBOrderPanel;
class TQBSelectGrid;
class TQBSelectPanel;

// The whole visual query builder as one widget: the canvas of table windows and links
// above, and below it, behind a splitter, the tabs "Criteria", "Selection", "Grouping
// criteria" and "Sorting". It owns the query model, the canvas and the panels and keeps
// them in step: SQL text in (SetSQL), SQL text out (GetSQL), and every change made on the
// canvas or a panel applied to the model.
//
// Panels show the model as it was when they were last refreshed: the active one is
// refreshed when its tab is chosen and when a change elsewhere concerns it.
class TCustomQueryBuilder : public QFrame {
    Q_OBJECT
public:
    TCustomQueryBuilder(std::unique_ptr<TQBSelectParser> parser, QWidget* parent = nullptr);
    ~TCustomQueryBuilder() override;

    // --- SQL ----------------------------------------------------------------------------
    // The statement of the model, after what is typed in an open in-place editor (a
    // condition, a grid cell, an alias) has gone into it.
    virtual std::string GetSQL();
    // Commits and closes every open in-place editor.
    void CommitEditors();
    // Parses text into the model and rebuilds canvas and panels. Parse errors go to
    // OnParserError (the model keeps what was read); an error raised instead leaves model,
    // canvas and panels empty.
    virtual void SetSQL(const std::string& text);
    // Empties model, canvas and panels.
    void Clear();

    TQBSelectParser& Parser() const { return *FParser; }
    TQBWorkArea& Canvas() const { return *FCanvas; }
    TQBTableList& Tables() { return FTables; }
    TQBLinkList& Links() { return FLinks; }
    TQBSelectPanel& SelectPanel() const { return *FSelectPanel; }
    TQBSelectGrid& SelectGrid() const;
    TQBOrderPanel& OrderPanel() const { return *FOrderPanel; }
    QTabWidget& PageCtrl() const { return *FPageCtrl; }
    QSplitter& Splitter() const { return *FSplitter; }
    // "Criteria" (WHERE) and "Grouping criteria" (HAVING).
    TQBCriterionPanel& CriteriaPanel() const { return *FWherePanel; }
    TQBCriterionPanel& GroupCriteriaPanel() const { return *FHavingPanel; }

    // Set between BeginUpdate and EndUpdate; the canvas does not paint meanwhile.
    void BeginUpdate();
    void EndUpdate();
    bool Loading() const { return FUpdateCount > 0; }

    // --- properties ---------------------------------------------------------------------
    static std::string Version() { return "2.95"; }
    // The aggregate functions the selection grid offers (the parser's list).
    std::vector<std::string> Aggregates() const;
    void SetAggregates(const std::vector<std::string>& names);
    // The scanner's function and keyword lists, upper-cased and sorted when set.
    std::vector<std::string> Functions() const;
    void SetFunctions(const std::vector<std::string>& names);
    std::vector<std::string> Keywords() const;
    void SetKeywords(const std::vector<std::string>& names);
    TQBOptions Options() const { return FCanvas->Options(); }
    void SetOptions(TQBOptions options);
    const TQBPalette& Palette() const { return FCanvas->Palette(); }
    void SetPalette(const TQBPalette& palette);
    const TQBStyle& Style() const { return FStyle; }
    void SetStyle(const TQBStyle& style);
    const TQBStorage& Storage() const { return FStorage; }
    void SetStorage(const TQBStorage& storage) { FStorage = storage; }
    int TabHeight() const;
    void SetTabHeight(int height);
    TQBVisibleTabs VisibleTabs() const { return FVisibleTabs; }
    void SetVisibleTabs(TQBVisibleTabs tabs);
    bool CheckLinkFieldsType() const { return FCanvas->CheckLinkFieldsType(); }
    void SetCheckLinkFieldsType(bool check) { FCanvas->SetCheckLinkFieldsType(check); }
    // Shown over the tab area only (the canvas has menus of its own).
    QMenu* TabsPopupMenu() const { return FTabsPopupMenu; }
    void SetTabsPopupMenu(QMenu* menu) { FTabsPopupMenu = menu; }
    // The canvas's menu where no window or link is.
    QMenu* WorkAreaPopupMenu() const { return FCanvas->WorkAreaPopupMenu(); }
    void SetWorkAreaPopupMenu(QMenu* menu) { FCanvas->SetWorkAreaPopupMenu(menu); }
    // Kept for stored forms that name it: reads as empty, writing does nothing.
    std::string About() const { return {}; }
    void SetAbout(const std::string&) {}
    // The parser's operator table and formatting options; assigning copies (condition lines
    // keep their operators by name).
    const TQBOperators& Operators() const;
    void SetOperators(const TQBOperators& operators);
    const TQBScriptFormat& ScriptFormat() const;
    void SetScriptFormat(const TQBScriptFormat& format);
    // The panels' images, "TABLEBMP" and "FIELDBMP".
    const std::vector<QIcon>& Images() const { return FImages; }

    // --- events -------------------------------------------------------------------------
    // Columns (and a procedure's parameters) of a table named in SQL text.
    std::function<std::optional<TQBTableFields>(const std::string& tableName)>& OnGetTableFields() {
        return FSync->OnGetTableFields;
    }
    std::function<void(const std::string& name, bool& isProcedure)>& OnCheckProcedureName() {
        return FSync->OnCheckProcedureName;
    }
    // OnAddRemoveTable, OnAddRemoveLink and OnEnterProcParameter are the canvas's, and
    // OnParserError the parser's.

    // Around a change of the parser's operator table: condition lines keep their operator by
    // name.
    void OperatorsChanging();
    void OperatorsChanged();

    // --- the builder's services for its panels --------------------------------------------
    // Fills list with the names the query may be sorted by: output names and qualified
    // fields of the windows, unchecked ones included.
    void SortableFields(std::vector<std::string>& list) const;
    // Fills the selection grid's source choices: key + "." + field of every window.
    void SelectableFields();
    void RefreshActivePanel();

    // The selection grid's edits applied to model and canvas.
    void GridFieldEntered(const std::string& source, const std::string& aggregate,
                          const std::string& outputName, bool checkRow);
    void GridFieldRemoved(const std::string& source, const std::string& aggregate,
                          const std::string& outputName, bool uncheckRow);
    void GridFieldDeleted(const std::string& source, const std::string& aggregate,
                          const std::string& outputName, bool uncheckRow);
    void GridAliasChanged(const std::string& source, const std::string& oldName,
                          std::string& newName);

    // --- layout storage (off unless Storage says otherwise) ------------------------------
    // Never raise: they return why the layout could not be written or read, and nothing when
    // it was (or when Storage names no store).
    [[nodiscard]] std::optional<std::string> SaveToIniFile(const std::string& fileName);
    [[nodiscard]] std::optional<std::string> LoadFromIniFile(const std::string& fileName);
    [[nodiscard]] std::optional<std::string> SaveLayout();
    [[nodiscard]] std::optional<std::string> LoadLayout();

Q_SIGNALS:
    // The model changed (for views of the SQL text).
    void ModelChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum TQBTabIndex { tabCriteria = 0, tabSelection = 1, tabGrouping = 2, tabSorting = 3 };
    int ActiveTab() const;
    bool ActiveTabIs(std::initializer_list<TQBTabIndex> tabs) const;
    void ActivateFirstShownTab();
    void TabChanged(int index);
    bool TabChanging(int index);
    void CanvasTableAdded(TQBTable* table);
    void CanvasTableRemoved(TQBTable* table);
    void CanvasAliasChanged(TQBTable* table, const QString& oldKey);
    void CanvasFieldCheckChanged(TQBTable* table, TQBListItem* item);
    std::optional<std::string> WriteLayoutTo(QSettings& settings);
    std::optional<std::string> ReadLayoutFrom(QSettings& settings);

    // The qualifier and field of a grid source, and whether it is an expression.
    struct TQBSourceParts {
        std::string Qualifier;
        std::string Field;
        bool Expression = true;
    };
    TQBSourceParts SplitSource(const std::string& source) const;
    bool HasAggregates() const;
    // A plain field that joins a query grouped for its grouping criteria alone (no aggregate
    // left in the output) joins the grouping too, so that the statement stays valid.
    void KeepGrouped(const TQBFieldDef& field);
    // Sets a row's check mark without telling the model.
    void SetRowCheckedQuietly(const TQBSourceParts& parts, bool checked);

    std::unique_ptr<TQBSelectParser> FParser;
    TQBWorkArea* FCanvas = nullptr;
    std::unique_ptr<TQBModelSync> FSync;
    TQBTableList FTables;
    TQBLinkList FLinks;
    QSplitter* FSplitter = nullptr;
    QTabWidget* FPageCtrl = nullptr;
    TQBCriterionPanel* FWherePanel = nullptr;
    TQBCriterionPanel* FHavingPanel = nullptr;
    TQBSelectPanel* FSelectPanel = nullptr;
    TQBOrderPanel* FOrderPanel = nullptr;
    QMenu* FTabsPopupMenu = nullptr;
    std::vector<QIcon> FImages;
    TQBStyle FStyle;
    TQBStorage FStorage;
    TQBVisibleTabs FVisibleTabs = AllVisibleTabs;
    int FUpdateCount = 0;
    int FLastTab = 0;
    bool FRevertingTab = false;
    // SortableFields also offers the unchecked fields of the windows.
    bool FIncludeUncheckedFields = true;
};

} // namespace orv::qb::ui
