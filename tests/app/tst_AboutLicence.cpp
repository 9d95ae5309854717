// The about box's licence notice: all of it readable inside the fixed-size box, above the
// separator and clear of the other texts, in the fonts of the machine.

#include "app/TFAbout.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace orv::app;

class TestAboutLicence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noticeFitsTheBox() {
        TFAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        const QLabel* notice = about.LabelLicence;
        QVERIFY(notice->text().contains("gpl-3.0"));
        QVERIFY(notice->text().contains("ABSOLUTELY NO WARRANTY"));
        const QRect area = notice->geometry();
        QVERIFY(about.rect().contains(area));
        QVERIFY(area.bottom() < about.SeparatorY());
        QVERIFY(notice->heightForWidth(area.width()) <= area.height()); // nothing cut off
        for (const QLabel* other : about.findChildren<QLabel*>())
            if (other != notice)
                QVERIFY2(!other->geometry().intersects(area), qPrintable(other->text()));
    }
};

QTEST_MAIN(TestAboutLicence)
#include "tst_AboutLicence.moc"
