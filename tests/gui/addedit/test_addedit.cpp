// The add/edit dialog of the user stations: its layout, texts, checks and the
// request it hands over, stored through the real file steps.
#include "WaitBounds.h"
#include "logic/InterfaceTexts.h"
#include "logic/userstations/MyLogos.h"
#include "logic/userstations/UserStationsFile.h"
#include "windows/common/StyleBook.h"
#include "windows/small/FAddEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace wavelux;
namespace bound = wavelux::test::bound;

// A fresh dialog comes from init for each test, opened for adding, with a submit handler that
// stores each request and returns answer_. The tests treat an empty answer as acceptance, which
// closes the dialog. A non-empty answer is an error: it keeps the dialog open and is shown in a
// message box.
class TestAddEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<TAddEdit> dialog_;
    // Every request the handler received, in order. Its size tells an accepted press (one request)
    // from a rejected one (none).
    std::vector<AddEditRequest> requests_;
    // What the handler returns. init empties it, so presses succeed unless a test sets a message
    // first.
    QString answer_;

    // findChild searches the whole child tree, so controls placed inside panContent are found by
    // name too. A missing name gives nullptr, which layout checks before use.
    template <class T = QWidget> T* Control(const QString& name) {
        return dialog_->findChild<T*>(name);
    }

    // A real mouse click on the add button, so the press goes through the button's clicked path
    // with its checks, as a user's press would.
    void Press() { QTest::mouseClick(dialog_->bAdd, Qt::LeftButton); }

private slots:
    // Runs before every test function. The shared language code is reset to English before the
    // dialog is built, because texts() switches it and a later test must not start in Russian.
    void init() {
        SetLanguageCode(QStringLiteral("en"));
        dialog_ = std::make_unique<TAddEdit>();
        // The fixture object lives for the whole run, so the record and the answer left by the
        // previous test are cleared here.
        requests_.clear();
        answer_.clear();
        // The handler captures this and reads answer_ only when it is called, so a test may set
        // the answer after init.
        dialog_->SetSubmitHandler([this](const AddEditRequest& request) {
            requests_.push_back(request);
            return answer_;
        });
        // PrepareAdd runs before the window is shown, so the dialog opens in add mode.
        dialog_->PrepareAdd();
        dialog_->show();
        // Clicks and geometry checks need a mapped window; the wait is bounded by the shared
        // window timeout.
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get(), bound::kWindowMs));
    }
    // Destroying the dialog also takes any message box created as its child, so nothing is carried
    // into the next test.
    void cleanup() { dialog_.reset(); }

    // Geometries are in the coordinates of each control's parent. bglogo, llogotext and blogo
    // share one 53 by 53 rectangle, stacked over each other.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("pantopbar") << "pantopbar" << QRect(0, 0, 344, 25);
        QTest::newRow("smalLogoWx") << "smalLogoWx" << QRect(6, 3, 18, 18);
        QTest::newRow("lTitle") << "lTitle" << QRect(162, 4, 144, 17);
        QTest::newRow("Button1") << "Button1" << QRect(314, 1, 21, 22);
        QTest::newRow("panContent") << "panContent" << QRect(4, 29, 336, 151);
        QTest::newRow("bglogo") << "bglogo" << QRect(8, 8, 53, 53);
        QTest::newRow("llogotext") << "llogotext" << QRect(8, 8, 53, 53);
        QTest::newRow("blogo") << "blogo" << QRect(8, 8, 53, 53);
        QTest::newRow("lname") << "lname" << QRect(81, 6, 240, 17);
        QTest::newRow("eName") << "eName" << QRect(81, 29, 241, 24);
        QTest::newRow("lUrl") << "lUrl" << QRect(80, 58, 241, 17);
        QTest::newRow("eUrl") << "eUrl" << QRect(81, 81, 241, 24);
        QTest::newRow("bAdd") << "bAdd" << QRect(13, 115, 141, 22);
        QTest::newRow("bCancel") << "bCancel" << QRect(160, 115, 161, 22);
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // The dialog's own size of 344 by 184 is checked with every row as well.
        QCOMPARE(dialog_->size(), QSize(344, 184));
        QWidget* control = Control(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
    }

    // Each row gives a language, the mode and the six shown texts in the order named below. The
    // trailing spaces in the English texts are part of the expected strings.
    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QStringList>("texts"); // lTitle lname lUrl llogotext bAdd bCancel
        QTest::newRow("en add")
            << "en" << false
            << QStringList{
                   "Add radio ", "The station name: ", "Link to the stream: ", "Add logo ", "Add ",
                   "Cancel"};
        QTest::newRow("en edit")
            << "en" << true
            << QStringList{
                   "Edit ", "The station name: ", "Link to the stream: ", "Add logo ", "Edit ",
                   "Cancel"};
        QTest::newRow("ru add") << "ru" << false
                                << QStringList{"Добавить радио",   "Название радиостанции:",
                                               "Ссылка на поток:", "Добавить лого",
                                               "Добавить",         "Отмена"};
        QTest::newRow("ru edit") << "ru" << true
                                 << QStringList{"Редактировать",    "Название радиостанции:",
                                                "Ссылка на поток:", "Добавить лого",
                                                "Редактировать",    "Отмена"};
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(bool, editing);
        QFETCH(QStringList, texts);
        SetLanguageCode(language);
        // The language is applied before the mode is prepared. Between the add and edit rows only
        // the title and the add button's text differ; the other four texts stay the same.
        dialog_->ApplyLanguage();
        // The logo folder ends in a slash because file names are appended to it directly, as with
        // PathMyLogo in add_then_edit_stores_the_station.
        if (editing)
            dialog_->PrepareEdit({0, "A", "def.jpg", "http://a/"}, QDir::tempPath() + u'/');
        else
            dialog_->PrepareAdd();
        const QStringList shown{dialog_->lTitle->text(), dialog_->lname->text(),
                                dialog_->lUrl->text(),   dialog_->llogotext->text(),
                                dialog_->bAdd->text(),   dialog_->bCancel->text()};
        QCOMPARE(shown, texts);
        // The add button's tag records the mode: 1 after PrepareEdit, 0 after PrepareAdd.
        QCOMPARE(dialog_->bAdd->property("tag").toInt(), editing ? 1 : 0);
    }

    // A rejected row names the edit that must hold the focus; an empty focus means the request
    // goes through. A '|' or '~' in the name is refused, a single space is accepted as a name, and
    // the same marks inside the address pass. The stored line in add_then_edit_stores_the_station
    // shows '|' and '~' between a station's fields.
    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("focus"); // empty: accepted
        QTest::newRow("empty name") << ""
                                    << "http://a/"
                                    << "eName";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "eName";
        QTest::newRow("empty address") << "A"
                                       << ""
                                       << "eUrl";
        QTest::newRow("bar in name") << "a|b"
                                     << "http://a/"
                                     << "eName";
        QTest::newRow("tilde in name") << "a~b"
                                       << "http://a/"
                                       << "eName";
        QTest::newRow("blank name") << " "
                                    << "http://a/"
                                    << "";
        QTest::newRow("marks in address") << "A"
                                          << "http://a/?x=~|"
                                          << "";
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, focus);
        dialog_->eName->setText(name);
        dialog_->eUrl->setText(url);
        // Focus is moved to the cancel button first, so a focus found on eName or eUrl afterwards
        // can only come from the dialog's own check.
        dialog_->bCancel->setFocus();
        Press();
        if (focus.isEmpty()) {
            // size_t(1) matches the vector's size type, which QCOMPARE needs on both sides.
            QCOMPARE(requests_.size(), size_t(1));
            QCOMPARE(requests_[0].entry.name, name);
            QCOMPARE(requests_[0].entry.url, url);
            // An accepted press hands over the typed name and address unchanged and hides the
            // dialog.
            QVERIFY(!dialog_->isVisible());
        } else {
            QVERIFY(requests_.empty());
            QVERIFY(dialog_->isVisible());
            QCOMPARE(dialog_->focusWidget()->objectName(), focus);
        }
    }

    // Line breaks are removed, not replaced: "Ro\nck" becomes "Rock", and a trailing "\r\n" on the
    // address goes as well.
    void line_breaks_are_stripped() {
        dialog_->eName->setText(QStringLiteral("Ro\nck"));
        dialog_->eUrl->setText(QStringLiteral("http://r/\r\n"));
        Press();
        QCOMPARE(requests_.size(), size_t(1));
        QCOMPARE(requests_[0].entry.name, QStringLiteral("Rock"));
        QCOMPARE(requests_[0].entry.url, QStringLiteral("http://r/"));
    }

    // The returned error text must appear in a message box while the dialog stays visible.
    void failure_keeps_the_dialog_open() {
        answer_ = QStringLiteral("cannot write the station file");
        dialog_->eName->setText(QStringLiteral("A"));
        dialog_->eUrl->setText(QStringLiteral("http://a/"));
        Press();
        QVERIFY(dialog_->isVisible());
        // The box is found as soon as Press returns, so the dialog shows it without blocking in
        // the box's own event loop; the test closes it itself.
        auto* box = dialog_->findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), answer_);
        box->close();
    }

    // Both the cancel button and Button1, which sits at the right end of the top bar in the layout
    // rows, must hide the dialog without handing over a request.
    void cancel_and_close_change_nothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("bCancel") << "bCancel";
        QTest::newRow("Button1") << "Button1";
    }
    void cancel_and_close_change_nothing() {
        QFETCH(QString, button);
        dialog_->eName->setText(QStringLiteral("A"));
        dialog_->eUrl->setText(QStringLiteral("http://a/"));
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
        QVERIFY(!dialog_->isVisible());
        QVERIFY(requests_.empty());
    }

    // A failed load returns false and leaves the logo placeholder text visible; a successful one
    // hides it. The picture is handed over at its own 20 by 10 size, not at the 53 by 53 size of
    // the logo area.
    void picture_is_handed_over() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.png"));
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
        QVERIFY(!dialog_->LoadPictureFile(dir.filePath(QStringLiteral("missing.png"))));
        QVERIFY(!dialog_->llogotext->isHidden());
        QVERIFY(dialog_->LoadPictureFile(file));
        QVERIFY(dialog_->llogotext->isHidden());
        dialog_->eName->setText(QStringLiteral("A"));
        dialog_->eUrl->setText(QStringLiteral("http://a/"));
        Press();
        QCOMPARE(requests_.size(), size_t(1));
        QCOMPARE(requests_[0].entry.picture.size(), QSize(20, 10));
        // A new add starts without a picture.
        dialog_->PrepareAdd();
        QVERIFY(!dialog_->llogotext->isHidden());
        QVERIFY(dialog_->blogo->picture().isNull());
    }

    // The dialog wired to the real file steps, as the main window wires it.
    void add_then_edit_stores_the_station() {
        // The temporary directory is removed with everything written into it when dir goes out of
        // scope at the end of the test.
        QTemporaryDir dir;
        const AppPaths paths = AppPaths::ForDataFolder(dir.path(), dir.path());
        // The logo folder must exist before the default logo is saved into it, since QImage::save
        // does not create folders.
        QVERIFY(QDir().mkpath(paths.PathMyLogo));
        QImage grey(8, 8, QImage::Format_RGB32);
        grey.fill(Qt::gray);
        QVERIFY(grey.save(paths.PathMyLogo + DefaultMyLogo, "jpeg"));
        std::vector<MyChannelRecord> stations;
        // The handler follows the main window's wiring. SubmitAddEdit does the file work, then the
        // in-memory list is updated: an edit replaces the entry at index station.id and an add
        // appends. The error text goes back to the dialog and is empty on success.
        dialog_->SetSubmitHandler([&](const AddEditRequest& request) {
            const UserStationOutcome outcome = SubmitAddEdit(paths, stations, request);
            // The station id is used as the vector index; here the single station has id 0 and
            // sits at position 0.
            if (outcome.ok && request.editing)
                stations[size_t(outcome.station.id)] = outcome.station;
            else if (outcome.ok)
                stations.push_back(outcome.station);
            return outcome.error;
        });
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath(QStringLiteral("red.png"))));
        // Loading the red picture before the add gives the new station its own logo file, checked
        // by colour after the rename.
        QVERIFY(dialog_->LoadPictureFile(dir.filePath(QStringLiteral("red.png"))));
        dialog_->eName->setText(QStringLiteral("Rock"));
        dialog_->eUrl->setText(QStringLiteral("http://r/"));
        Press();
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(stations.size(), size_t(1));
        // The logo is stored in the logo folder under the station's name, with a .jpg ending.
        QVERIFY(QFile::exists(paths.PathMyLogo + QStringLiteral("Rock.jpg")));

        // PrepareEdit fills both fields and the logo from the stored record. OldLogoPath keeps the
        // file of the logo in use, which is removed once the station is renamed below.
        dialog_->PrepareEdit(stations[0], paths.PathMyLogo);
        QCOMPARE(dialog_->eName->text(), QStringLiteral("Rock"));
        QCOMPARE(dialog_->eUrl->text(), QStringLiteral("http://r/"));
        QCOMPARE(dialog_->OldLogoPath, paths.PathMyLogo + QStringLiteral("Rock.jpg"));
        QCOMPARE(dialog_->blogo->picture().size(), QSize(16, 16));
        // The accepted add hid the dialog, so it is shown again before the second press.
        dialog_->show();
        dialog_->eName->setText(QStringLiteral("Jazz"));
        Press();
        QVERIFY(!dialog_->isVisible());
        QFile file(UserStationsFilePath(paths.Pathapp));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The station file holds exactly one CRLF-ended line, with the new name, the address and
        // the renamed logo, so the edit rewrote the entry instead of adding a second one.
        QCOMPARE(file.readAll(), QByteArray("Jazz|http://r/~Jazz.jpg\r\n"));
        QVERIFY(!QFile::exists(paths.PathMyLogo + QStringLiteral("Rock.jpg")));
        // Checks that the renamed logo still carries the red picture. JPEG compression alters
        // exact values, so a threshold is used instead of 255.
        QVERIFY(QImage(paths.PathMyLogo + QStringLiteral("Jazz.jpg")).pixelColor(4, 4).red() > 200);
    }
};

// QApplication must exist before any widget. The style book is installed before qExec runs init,
// which builds the first dialog.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallStyleBook(app);
    TestAddEdit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_addedit.moc"
