/*
 * Qt tests for TConfigCursorModel, the item model that shows a TConfigCursor of TApplicationData
 * as rows and columns. Each test function gets a fresh temporary folder and a freshly opened
 * configuration database from init, and cleanup destroys the data before the folder that holds its
 * file; one Firebird test process spans the whole case. The tests drive the cursor directly and
 * check that the model follows it, edit through setData and read the file back, and make the
 * database refuse an update to exercise the failure path.
 */
#include "FirebirdTestProcess.h"
#include "TTempDir.h"
#include "config/TApplicationData.h"
#include "config/TConfigCursorModel.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbTransaction.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using orv::config::TApplicationData;
using orv::config::TApplicationDataOptions;
using orv::config::TConfigCursorModel;

class ConfigCursorModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> dir;
    // Must be destroyed before dir, because its database file lives inside that folder.
    std::unique_ptr<TApplicationData> data;

    // Calling this again on the same folder reads the existing file back; DataModuleCreate has to
    // run before any cursor is used.
    std::unique_ptr<TApplicationData> Open() {
        TApplicationDataOptions o;
        o.databasePath = dir->File("orvalon.dat");
        o.programVersion = "1.0.2007.29";
        o.password = "quillfern";
        o.keyFile = dir->File("password.key");
        auto app = std::make_unique<TApplicationData>(o);
        app->DataModuleCreate();
        return app;
    }

    // Columns are field name and header, then flags; the tests below check that ID is not editable
    // and that LOGIN_PASSWORD is masked for display.
    std::unique_ptr<TConfigCursorModel> DatabasesModel() {
        return std::make_unique<TConfigCursorModel>(
            data->pFIBDatabases(),
            std::vector<TConfigCursorModel::TColumn>{{"ID", "ID", true},
                                                     {"LOGIN_PASSWORD", "Password", false, true},
                                                     {"ALIAS_NAME", "Alias"},
                                                     {"REFRESH_DATA", "Refresh"}});
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<orv::test::TTempDir>("orvalon-model");
        data = Open();
    }
    void cleanup() {
        data.reset();
        dir.reset();
    }
    void initTestCase() { orv::test::BeginFirebirdTestProcess(); }
    void cleanupTestCase() { orv::test::EndFirebirdTestProcess(); }

    void followsTheCursorThroughInsertEditAndDelete() {
        auto model = DatabasesModel();
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto& cursor = data->pFIBDatabases();
        // Three posts make three rows, and the cursor is left on the last one inserted, East.
        for (const char* alias : {"North", "South", "East"}) {
            cursor.Insert();
            cursor.SetString("ALIAS_NAME", alias);
            cursor.SetString("LOGIN_PASSWORD", "secret");
            cursor.Post();
        }
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Alias"));
        // The row is taken from the cursor instead of assumed, since rows follow cursor order.
        const int row = cursor.CurrentRow();
        QCOMPARE(model->data(model->index(row, 2)).toString(), QString("East"));
        // The display role masks the password as six asterisks, while EditRole gives the real
        // text.
        QCOMPARE(model->data(model->index(row, 1)).toString(), QString("******"));
        QCOMPARE(model->data(model->index(row, 1), Qt::EditRole).toString(), QString("secret"));
        // REFRESH_DATA is never set here, so Checked comes from the default a new row receives.
        QCOMPARE(model->data(model->index(row, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!(model->flags(model->index(row, 0)) & Qt::ItemIsEditable));
        // Deleting through the cursor alone must shrink the model, so the model has to track
        // cursor changes.
        cursor.Delete();
        QCOMPARE(model->rowCount(), 2);
    }

    void editingACellPostsAndCommits() {
        auto& cursor = data->pFIBDatabases();
        cursor.Insert();
        cursor.SetString("ALIAS_NAME", "Old");
        cursor.Post();
        auto model = DatabasesModel();
        QVERIFY(model->setData(model->index(0, 2), "New"));
        // Unchecked under CheckStateRole stores false in the boolean field.
        QVERIFY(model->setData(model->index(0, 3), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(model->data(model->index(0, 2)).toString(), QString("New"));
        // The model holds the old data's cursor, so it is dropped before Open replaces data.
        model.reset();

        data = Open(); // read back from the file
        QCOMPARE(QString::fromStdString(data->pFIBDatabases().AsString("ALIAS_NAME")),
                 QString("New"));
        QVERIFY(!data->pFIBDatabases().AsBoolean("REFRESH_DATA"));
    }

    void failedPostIsReportedAndCancelled() {
        auto& cursor = data->pFIBDatabases();
        cursor.Insert();
        cursor.SetString("ALIAS_NAME", "Good");
        cursor.Post();
        // A storage failure: the database itself refuses the value.
        orv::fb::TFbTransaction& tr = data->pFIBTransaction();
        // The exception is committed first so that the trigger created next can refer to it.
        orv::fb::ExecuteScript(tr, "CREATE EXCEPTION E_REFUSED 'refused by the database';");
        tr.Commit();
        // SET TERM lets the semicolons inside the trigger body stay part of one statement.
        orv::fb::ExecuteScript(tr, "SET TERM ^ ;\nCREATE TRIGGER DATABASES_BU FOR DATABASES "
                                   "BEFORE UPDATE AS BEGIN IF (NEW.ALIAS_NAME = 'Bad') THEN "
                                   "EXCEPTION E_REFUSED; END^\nSET TERM ; ^");
        tr.Commit();

        auto model = DatabasesModel();
        QSignalSpy failed(model.get(), &TConfigCursorModel::postFailed);
        // The refused edit makes setData return false and emit postFailed once, carrying the
        // database's message.
        QVERIFY(!model->setData(model->index(0, 2), "Bad"));
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().contains("refused by the database"));
        // The failed post is cancelled, back to browsing with the old value, so a later edit still
        // succeeds.
        QVERIFY(cursor.State() == orv::config::TCursorState::csBrowse);
        QCOMPARE(model->data(model->index(0, 2)).toString(), QString("Good"));
        QVERIFY(model->setData(model->index(0, 2), "Better"));
    }
};

QTEST_GUILESS_MAIN(ConfigCursorModelTest)
#include "ConfigCursorModelTest.moc"
