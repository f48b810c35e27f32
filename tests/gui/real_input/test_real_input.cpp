// The player's windows driven as a person drives them: mouse presses, clicks,
// drags and keys sent to the top-level window at each control's place, so
// that hit-testing and every event filter take part. One table per window:
// (control, input, expected outcome). Without a window manager the drags are
// followed by hand, so where the window ends shows whether a press dragged.
#include "PrivateUser.h"
#include "RealInput.h"
#include "WaitBounds.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/PlayerWindows.h"
#include "windows/common/FilterCombo.h"
#include "windows/common/StyleBook.h"
#include "windows/main/FMain.h"
#include "windows/main/PaintedShapes.h"
#include "windows/main/TitleStrip.h"
#include "windows/settings/ChoiceItems.h"
#include "windows/settings/FBudChan.h"
#include "windows/settings/FConfig.h"
#include "windows/settings/TrackBar.h"
#include "windows/small/FSocsety.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

using namespace wavelux;
using namespace wavelux::test;

namespace {

// Click is one left click. Drag presses and moves by kDragBy. DragAcrossText moves 60 pixels to
// the right only. ClickThenType clicks and then types the keys 1 and 2.
enum class Input { Click, Drag, DragAcrossText, ClickThenType };

// The drag rows that expect a window move read "moved by 40,30" because of this offset.
const QPoint kDragBy(40, 30);

// One row of a window's table. `place` is the press's place in the control
// (default: its middle); `outcome` describes what the input did.
struct Row {
    // The data row's name, "control: input", shown in the test log.
    const char* name;
    // The object name that in() looks up in the window; it may also be the window's own name.
    const char* control;
    Input input;
    // Compared word for word with what outcome returns.
    const char* expected;
    // Runs after the input, through OutcomeOf, and describes the state in the same words as
    // expected.
    std::function<QString()> outcome;
    // Runs before the window is shown and raised; the default does nothing.
    std::function<void()> setup = [] {
    };
    // When empty, the press goes to the control's middle.
    std::optional<QPoint> place = std::nullopt;
};

// Turns a condition into one of two phrases, so that outcomes read like the expected texts.
QString Flag(bool on, const char* yes, const char* no) {
    return QString::fromLatin1(on ? yes : no);
}

// Closes the modal dialog that a click opens, and says whether one opened.
class ModalCloser : public QObject {
public:
    // Set once any modal widget was seen active, whether or not it was a dialog that could be
    // closed.
    bool seen = false;
    // Polls every 20 ms from construction on. A click that opens a modal dialog waits inside the
    // dialog's own event loop, and the timer still fires there, so the dialog is rejected and the
    // click returns. A modal widget that is not a QDialog is only noted.
    ModalCloser() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace

// Two tables drive the window tests. Each data row holds only an index, and the test rebuilds its
// table to fetch that row, since a row's setup and outcome are lambdas. heldKeys and
// hotKeysOverSettings instead send key events straight to the front window's QWindow.
class RealInputTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PlayerWindows> windows;
    TMain* main = nullptr;
    TConfig* config = nullptr;
    RecordingUrlOpener opener;
    std::unique_ptr<ScopedInstance<UrlOpener>> useOpener;
    // Position and size taken by runRow just before the input; moved() and the Image2 row compare
    // against them.
    QPoint windowBefore;
    QSize sizeBefore;
    int rowCount = 0;

    // Finds a descendant of the given type by object name. When none matches, it returns the
    // window itself if the window's own name is the one asked for and it casts to the type;
    // otherwise it returns null.
    template <class T = QWidget> T* in(QWidget* window, const char* name) {
        auto* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found && window->objectName() == QLatin1String(name))
            found = qobject_cast<T*>(window);
        return found;
    }

    // Gives "stays", or the offset since windowBefore; a bgTop drag by kDragBy reads "moved by
    // 40,30".
    QString moved(QWidget* window) const {
        const QPoint by = window->pos() - windowBefore;
        return by.isNull() ? QStringLiteral("stays")
                           : QStringLiteral("moved by %1,%2").arg(by.x()).arg(by.y());
    }

    // The popup's window is the combo's list container. "entries cut" is added when the viewport
    // is narrower than the widest entry's size hint. "below the box" is added when the popup's top
    // equals the box's bottom edge on the screen: for a box whose bottom is at global y 224, the
    // popup must start at y 224.
    static QString popupOf(QComboBox* list) {
        QWidget* popup = list->view()->window();
        if (!popup->isVisible())
            return QStringLiteral("closed");
        const int widest = list->view()->sizeHintForColumn(0);
        const bool whole = list->view()->viewport()->width() >= widest;
        const bool below =
            popup->geometry().top() == list->mapToGlobal(QPoint(0, list->height())).y();
        return QStringLiteral("open%1%2")
            .arg(whole ? "" : ", entries cut", below ? ", below the box" : ", over the box");
    }

    // Closes any open combo list in either window. Callers read the outcome first and close the
    // lists before comparing, so no list stays open into the next row even when the comparison
    // fails.
    void closePopups() {
        for (QComboBox* list :
             main->findChildren<QComboBox*>() + config->findChildren<QComboBox*>())
            if (list->view()->window()->isVisible())
                list->hidePopup();
    }

    // Click and DragFollowing take the row's optional place. The typed digits go to the control's
    // top-level window, so they reach whichever control the click focused.
    void send(QWidget* control, const Row& row) {
        switch (row.input) {
        case Input::Click:
            Click(control, row.place);
            break;
        case Input::Drag:
            DragFollowing(control, kDragBy, row.place);
            break;
        case Input::DragAcrossText:
            DragFollowing(control, QPoint(60, 0), row.place);
            break;
        case Input::ClickThenType:
            Click(control, row.place);
            for (char digit : {'1', '2'})
                QTest::keyClick(WindowOf(control), digit);
            break;
        }
    }

    // The rows of `table` as data rows named "control: input".
    void addRows(const std::vector<Row>& table) {
        // Only the index goes into the test data; the test function fetches its row by it.
        QTest::addColumn<int>("index");
        for (size_t index = 0; index < table.size(); ++index)
            QTest::newRow(table[index].name) << int(index);
    }

    // The setup runs before the window comes to the front, since several setups show or hide
    // windows or pick a page. The control must exist and be visible before the input goes out. The
    // outcome is read before closePopups, and the lists are closed before the comparison, so a
    // failing row leaves no list open.
    void runRow(QWidget* window, const Row& row) {
        if (row.setup)
            row.setup();
        window->show();
        window->raise();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window, bound::kWindowMs));
        QWidget* control = in(window, row.control);
        QVERIFY2(control, row.control);
        QVERIFY2(control->isVisible(), row.control);
        // Taken after the window is shown, so a move made while showing it is not counted.
        windowBefore = window->pos();
        sizeBefore = window->size();
        send(control, row);
        const QString outcome = OutcomeOf(row.outcome, QString::fromUtf8(row.expected));
        closePopups();
        QCOMPARE(outcome, QString::fromUtf8(row.expected));
    }

    void showPage(const char* tab) {
        config->show();
        Click(in<QRadioButton>(config, tab));
    }

    // ------------------------------------------------------------ main window
    std::vector<Row> mainRows() {
        auto* m = main;
        auto stays = [this, m] {
            return moved(m);
        };
        return {
            {"obPlayPause: click", "obPlayPause", Input::Click, "pressed",
             [m] { return Flag(m->obPlayPause->isChecked(), "pressed", "released"); },
             [m] {
                 // Starts released, so the click should press it.
                 m->obPlayPause->setChecked(false);
             }},
            {"obStop: click", "obStop", Input::Click, "released",
             [m] { return Flag(m->obPlayPause->isChecked(), "pressed", "released"); },
             [m] {
                 // Starts pressed, so the stop must release it.
                 m->obPlayPause->setChecked(true);
             }},
            {"obvoloff: click", "obvoloff", Input::Click, "muted",
             [m] {
                 // Muted means the volume bar reads 0 and obvol is shown.
                 return Flag(m->volbar->value() == 0 && m->obvol->isVisible(), "muted", "sounding");
             },
             [m] {
                 // Starts at 60, so a mute shows as the drop to 0.
                 m->volbar->setValue(60);
             }},
            {"obvol: click", "obvol", Input::Click, "sounding at 60",
             [m] { return QStringLiteral("sounding at %1").arg(m->volbar->value()); },
             [m] {
                 // Mutes through obvoloff first, so obvol is the button shown and clicking it
                 // should bring back 60.
                 m->volbar->setValue(60);
                 Click(m->obvoloff);
             }},
            {"volbar: click near its left end", "volbar", Input::Click, "lowered, stays",
             [this, m] {
                 // From 100, a click 20 pixels into the bar must lower the value without moving
                 // the window.
                 return Flag(m->volbar->value() < 100, "lowered", "unchanged") + ", " + moved(m);
             },
             [m] { m->volbar->setValue(100); }, QPoint(20, 10)},
            {"volbar: drag", "volbar", Input::Drag, "changed, stays",
             [this, m] {
                 // Starts at 50 and is dragged from x 140; any change counts, and the window must
                 // not follow the drag.
                 return Flag(m->volbar->value() != 50, "changed", "unchanged") + ", " + moved(m);
             },
             [m] { m->volbar->setValue(50); }, QPoint(140, 10)},
            {"cbQuality: click", "cbQuality", Input::Click, "open, below the box",
             [m] {
                 return popupOf(m->cbQuality);
             }},
            {"cbZhanr: click", "cbZhanr", Input::Click, "open, below the box",
             [m] { return popupOf(m->cbZhanr); },
             [m] {
                 // The choice is added only when missing, because this setup runs on every run of
                 // the row.
                 if (m->cbZhanr->findText(QString::fromUtf8("Джаз и классика")) < 0)
                     AddChoice(m->cbZhanr, 2, QString::fromUtf8("Джаз и классика"));
             }},
            {"cbCountry: click", "cbCountry", Input::Click, "open, below the box",
             [m] {
                 return popupOf(m->cbCountry);
             }},
            {"cbType: click", "cbType", Input::Click, "open, below the box",
             [m] {
                 return popupOf(m->cbType);
             }},
            {"obCfg: click", "obCfg", Input::Click, "settings shown on the general page",
             [this] {
                 // The obCfg click must show the settings window on panOsnovnoe.
                 return Flag(config->isVisible() && config->panOsnovnoe->isVisible(),
                             "settings shown on the general page", "no settings");
             },
             [this, m] {
                 // Hidden and unchecked, so the click opens the window rather than closing it.
                 config->hide();
                 m->obCfg->setChecked(false);
             }},
            {"obTimer: click", "obTimer", Input::Click, "settings shown on the scheduler page",
             [this] {
                 // obTimer shows the same settings window, on panPalner.
                 return Flag(config->isVisible() && config->panPalner->isVisible(),
                             "settings shown on the scheduler page", "no scheduler");
             },
             [this, m] {
                 config->hide();
                 m->obTimer->setChecked(false);
             }},
            {"obSerch: click", "obSerch", Input::Click, "search box shown",
             [m] { return Flag(m->panSerch->isVisible(), "search box shown", "no search box"); },
             [m] {
                 m->panSerch->hide();
                 // With tag 0, obSerchClick shows panSerch, which the Edit1 rows' setups rely on.
                 m->obSerch->setProperty("tag", 0);
             }},
            {"obFavorites: click", "obFavorites", Input::Click, "favourites shown",
             [m] { return Flag(m->panIzb->isVisible(), "favourites shown", "catalogue shown"); },
             [m] {
                 // Starts from the catalogue, so the click should show the favourites.
                 if (m->panIzb->isVisible())
                     m->obFavoritesClick();
             }},
            {"obSocseti: click", "obSocseti", Input::Click, "share strip shown",
             [] {
                 // No setup: mainWindow hides the strip beforehand when obSocseti's tag is 1.
                 return Flag(Forms::Socsety->isVisible(), "share strip shown", "no strip");
             }},
            {"obDir: click", "obDir", Input::Click, "folder opened",
             [this] { return Flag(!opener.opened.isEmpty(), "folder opened", "nothing opened"); },
             [this] {
                 // Cleared so that only this click's address is seen.
                 opener.opened.clear();
             }},
            {"youtube: click", "youtube", Input::Click, "video search opened",
             [this] {
                 return Flag(!opener.opened.isEmpty(), "video search opened", "nothing opened");
             },
             [this, m] {
                 opener.opened.clear();
                 // A title on the strip gives the video search something to look for.
                 m->Titles->SetText(TitleStrip::First, QStringLiteral("Quartet in D - Allegro"));
             }},
            {"Edit1: click in the text", "Edit1", Input::Click, "caret at the click, stays",
             [this, m] {
                 // The caret position under the press point. It must be above 0, where the setup
                 // left the caret, and equal to the caret after the click.
                 const int clicked = m->Edit1->cursorPositionAt(QPoint(60, 11));
                 return Flag(clicked > 0 && m->Edit1->cursorPosition() == clicked,
                             "caret at the click", "caret elsewhere") +
                        ", " + moved(m);
             },
             [m] {
                 m->obSerch->setProperty("tag", 0);
                 m->obSerchClick();
                 m->Edit1->setText(QString::fromUtf8("Джаз и классика"));
                 // Starting from 0, a caret moved by the click shows as a different position.
                 m->Edit1->setCursorPosition(0);
             },
             QPoint(60, 11)},
            {"Edit1: drag across the text", "Edit1", Input::DragAcrossText, "text selected, stays",
             [this, m] {
                 // The drag starts 4 pixels into the field and goes 60 pixels to the right.
                 return Flag(m->Edit1->hasSelectedText(), "text selected", "nothing selected") +
                        ", " + moved(m);
             },
             [m] {
                 m->obSerch->setProperty("tag", 0);
                 m->obSerchClick();
                 m->Edit1->setText(QString::fromUtf8("Джаз и классика"));
                 // Nothing is selected before the drag.
                 m->Edit1->deselect();
             },
             QPoint(4, 11)},
            // Title bars: only the window's own background and bgTop drag.
            {"bgTop: drag", "bgTop", Input::Drag, "moved by 40,30", stays, {}, QPoint(200, 12)},
            {"bgTop: click", "bgTop", Input::Click, "stays", stays, {}, QPoint(200, 12)},
            {"window background: drag",
             "bg",
             Input::Drag,
             "moved by 40,30",
             stays,
             {},
             QPoint(0, 300)},
            {"Image1: drag", "Image1", Input::Drag, "stays", stays},
            {"Logo: drag", "Logo", Input::Drag, "stays", stays},
            {"title strip: drag", "bgtitlebar", Input::Drag, "stays", stays, {}, QPoint(100, 10)},
            {"player bar panel: drag", "barpanel", Input::Drag, "stays", stays, {}, QPoint(2, 30)},
            {"filter panel: drag", "panFilters", Input::Drag, "stays", stays, {}, QPoint(2, 10)},
            {"station list: drag", "lChannel", Input::Drag, "stays", stays},
            // The bottom edge sizes the window.
            {"Image2: drag down", "Image2", Input::Drag, "taller by 30, stays",
             [this, m] {
                 // The height now minus the height before the input; a drag 30 pixels down should
                 // read "taller by 30, stays".
                 return QStringLiteral("taller by %1, ").arg(m->height() - sizeBefore.height()) +
                        moved(m);
             },
             [m] {
                 // The height is reset on each run, so growth from an earlier run does not carry
                 // over.
                 m->resize(m->width(), 577);
             }},
        };
    }

    // -------------------------------------------------------- settings window
    std::vector<Row> configRows() {
        // In these rows c is the settings window.
        auto* c = config;
        auto stays = [this, c] {
            return moved(c);
        };
        // An outcome that compares a check box's state now with the value that remember stored in
        // the same slot before the click.
        auto flipped = [this, c](const char* name, bool* before) {
            return [this, c, name, before] {
                return Flag(c->findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked() !=
                                *before,
                            "flipped", "unchanged") +
                       ", " + moved(c);
            };
        };
        // Static so the slots stay valid after configRows returns; a row's setup and outcome share
        // one slot, so it does not matter that the table is rebuilt for each test.
        static bool was[16];
        // A setup that shows the settings window, opens the given page and stores the check box's
        // current state in the slot.
        auto remember = [c](const char* name, bool* slot, const char* tab) {
            return [c, name, slot, tab] {
                c->show();
                Click(c->findChild<QRadioButton*>(QString::fromLatin1(tab)));
                *slot = c->findChild<QCheckBox*>(QString::fromLatin1(name))->isChecked();
            };
        };
        // An outcome that checks whether the typed text appears in the field.
        auto edited = [c](const char* name, const char* text) {
            return [c, name, text] {
                auto* edit = c->findChild<QLineEdit*>(QString::fromLatin1(name));
                return Flag(edit->text().contains(QLatin1String(text)), "typed into", "not typed");
            };
        };
        // A setup that opens the page and empties the field, so any typed digits are seen.
        auto emptied = [c](const char* name, const char* tab) {
            return [c, name, tab] {
                c->show();
                Click(c->findChild<QRadioButton*>(QString::fromLatin1(tab)));
                c->findChild<QLineEdit*>(QString::fromLatin1(name))->clear();
            };
        };
        // A setup that only shows the window on a page.
        auto page = [c](const char* tab) {
            return [c, tab] {
                c->show();
                Click(c->findChild<QRadioButton*>(QString::fromLatin1(tab)));
            };
        };
        // The outcome is the field's text as it stands.
        auto text = [c](const char* name) {
            return [c, name] {
                return c->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
            };
        };
        // A setup that writes "05" into the field; an up button should then give "06" and a down
        // button "04".
        auto timeSet = [c](const char* tab, const char* name) {
            return [c, tab, name] {
                c->show();
                Click(c->findChild<QRadioButton*>(QString::fromLatin1(tab)));
                c->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("05"));
            };
        };
        // The outcome is "nothing opened" when no address was recorded; otherwise it says whether
        // the last one contains the given fragment. The link bases come from the settings written
        // in main().
        auto opened = [this](const char* link) {
            return [this, link] {
                return opener.opened.isEmpty()
                           ? QStringLiteral("nothing opened")
                           : Flag(opener.opened.last().toString().contains(QLatin1String(link)),
                                  "link opened", "other link");
            };
        };
        // Clears the recorded addresses and opens the about page before each link click.
        auto aboutPage = [this, c] {
            opener.opened.clear();
            c->show();
            Click(c->bAboutusCfg);
        };
        // An outcome that describes the named combo's popup through popupOf.
        auto listOpen = [c](const char* name) {
            return [c, name] {
                return popupOf(c->findChild<QComboBox*>(QString::fromLatin1(name)));
            };
        };
        return {
            // Title bar and tabs.
            {"bClose: click", "bClose", Input::Click, "hidden",
             [c] {
                 // No setup: runRow shows the window, so the click must hide it.
                 return Flag(c->isVisible(), "shown", "hidden");
             }},
            {"bOsnovCfg: click", "bOsnovCfg", Input::Click, "general page",
             [c] { return Flag(c->panOsnovnoe->isVisible(), "general page", "other page"); },
             page("bAboutusCfg")},
            {"bPalnerCfg: click", "bPalnerCfg", Input::Click, "scheduler page",
             [c] { return Flag(c->panPalner->isVisible(), "scheduler page", "other page"); },
             page("bOsnovCfg")},
            {"bAboutusCfg: click", "bAboutusCfg", Input::Click, "about page",
             [c] { return Flag(c->panAboutus->isVisible(), "about page", "other page"); },
             page("bOsnovCfg")},
            {"TopBarCfg: drag",
             "TopBarCfg",
             Input::Drag,
             "moved by 40,30",
             stays,
             {},
             QPoint(200, 12)},
            {"ltopTitle: drag", "ltopTitle", Input::Drag, "moved by 40,30", stays},
            {"window body: drag",
             "bgCfg",
             Input::Drag,
             "moved by 40,30",
             stays,
             {},
             QPoint(70, 300)},
            {"TopBarCfg: click", "TopBarCfg", Input::Click, "stays", stays, {}, QPoint(200, 12)},
            {"page background: drag", "panAboutus", Input::Drag, "stays", stays,
             page("bAboutusCfg"), QPoint(10, 310)},
            // The general page.
            {"cbEqual: click", "cbEqual", Input::Click, "flipped, stays",
             flipped("cbEqual", &was[0]), remember("cbEqual", &was[0], "bOsnovCfg")},
            {"cbSettinggsequal: click", "cbSettinggsequal", Input::Click, "open, below the box",
             listOpen("cbSettinggsequal"), page("bOsnovCfg")},
            {"eq1: click near its top", "eq1", Input::Click, "changed, stays",
             [this, c] {
                 // EqualizerSliderFlat, set by the setup, must be left after a click near the
                 // slider's top.
                 return Flag(c->eq[0]->Value() != EqualizerSliderFlat, "changed", "unchanged") +
                        ", " + moved(c);
             },
             [c] {
                 c->show();
                 Click(c->bOsnovCfg);
                 c->eq[0]->SetValue(EqualizerSliderFlat);
             },
             QPoint(10, 3)},
            {"eq10: drag", "eq10", Input::Drag, "changed, stays",
             [this, c] {
                 // Same check for the tenth slider, after a drag from its middle.
                 return Flag(c->eq[9]->Value() != EqualizerSliderFlat, "changed", "unchanged") +
                        ", " + moved(c);
             },
             [c] {
                 c->show();
                 Click(c->bOsnovCfg);
                 c->eq[9]->SetValue(EqualizerSliderFlat);
             }},
            {"bufbar: click near its right end", "bufbar", Input::Click, "changed, stays",
             [this, c] {
                 // Starting from 1, a click near the right end must change the value.
                 return Flag(c->bufbar->Value() != 1, "changed", "unchanged") + ", " + moved(c);
             },
             [c] {
                 c->show();
                 Click(c->bOsnovCfg);
                 c->bufbar->SetValue(1);
             },
             QPoint(190, 10)},
            {"bselectdir: click", "bselectdir", Input::Click, "folder chooser opened",
             [] { return QString(); }, page("bOsnovCfg")},
            {"chUpdate: click", "chUpdate", Input::Click, "flipped, stays",
             flipped("chUpdate", &was[1]), remember("chUpdate", &was[1], "bOsnovCfg")},
            {"SliceT: click", "SliceT", Input::Click, "flipped, stays", flipped("SliceT", &was[2]),
             remember("SliceT", &was[2], "bOsnovCfg")},
            {"chRememberchannel: click", "chRememberchannel", Input::Click, "flipped, stays",
             flipped("chRememberchannel", &was[3]),
             remember("chRememberchannel", &was[3], "bOsnovCfg")},
            {"chRememberfilters: click", "chRememberfilters", Input::Click, "flipped, stays",
             flipped("chRememberfilters", &was[4]),
             remember("chRememberfilters", &was[4], "bOsnovCfg")},
            {"cbLanguage: click", "cbLanguage", Input::Click, "open, below the box",
             listOpen("cbLanguage"), page("bOsnovCfg")},
            {"chProxy: click", "chProxy", Input::Click, "flipped, stays",
             flipped("chProxy", &was[5]), remember("chProxy", &was[5], "bOsnovCfg")},
            {"eIpAddres: click and type", "eIpAddres", Input::ClickThenType, "typed into",
             edited("eIpAddres", "12"), emptied("eIpAddres", "bOsnovCfg")},
            {"ePort: click and type", "ePort", Input::ClickThenType, "typed into",
             edited("ePort", "12"), emptied("ePort", "bOsnovCfg")},
            {"eLogin: click and type", "eLogin", Input::ClickThenType, "typed into",
             edited("eLogin", "12"), emptied("eLogin", "bOsnovCfg")},
            {"ePass: click and type", "ePass", Input::ClickThenType, "typed into",
             edited("ePass", "12"), emptied("ePass", "bOsnovCfg")},
            {"bApply: click", "bApply", Input::Click, "saved and hidden",
             [c] { return Flag(!c->isVisible(), "saved and hidden", "still shown"); },
             page("bOsnovCfg")},
            {"bApply: drag", "bApply", Input::Drag, "stays", stays, page("bOsnovCfg")},
            // The scheduler page: the alarm.
            {"chBud: click", "chBud", Input::Click, "flipped, stays", flipped("chBud", &was[6]),
             remember("chBud", &was[6], "bPalnerCfg")},
            {"bbupH: click", "bbupH", Input::Click, "06", text("lbHour"),
             timeSet("bPalnerCfg", "lbHour")},
            {"bbdownH: click", "bbdownH", Input::Click, "04", text("lbHour"),
             timeSet("bPalnerCfg", "lbHour")},
            {"bbupM: click", "bbupM", Input::Click, "06", text("lbMinutes"),
             timeSet("bPalnerCfg", "lbMinutes")},
            {"bbdownM: click", "bbdownM", Input::Click, "04", text("lbMinutes"),
             timeSet("bPalnerCfg", "lbMinutes")},
            {"lbHour: click and type", "lbHour", Input::ClickThenType, "typed into",
             edited("lbHour", "1"), emptied("lbHour", "bPalnerCfg")},
            {"lbMinutes: click and type", "lbMinutes", Input::ClickThenType, "typed into",
             edited("lbMinutes", "1"), emptied("lbMinutes", "bPalnerCfg")},
            {"cbbchannel: click", "cbbchannel", Input::Click, "station chooser shown",
             [] {
                 // The outcome is whether the Budilnikchan window appears.
                 return Flag(Forms::Budilnikchan->isVisible(), "station chooser shown",
                             "no chooser");
             },
             [c] {
                 // Hidden first, so a chooser left over from an earlier run does not count.
                 Forms::Budilnikchan->hide();
                 c->show();
                 Click(c->bPalnerCfg);
             }},
            {"bbstart: click", "bbstart", Input::Click, "alarm armed",
             [c] {
                 // The tag property reads 1 once the alarm is armed.
                 return Flag(c->bbstart->property("tag").toInt() == 1, "alarm armed", "alarm idle");
             },
             [c] {
                 Forms::Budilnikchan->hide();
                 c->show();
                 Click(c->bPalnerCfg);
                 // chBud is checked before the start click.
                 c->chBud->setChecked(true);
             }},
            // The countdown.
            {"chTim: click", "chTim", Input::Click, "flipped, stays", flipped("chTim", &was[7]),
             remember("chTim", &was[7], "bPalnerCfg")},
            {"tbupH: click", "tbupH", Input::Click, "06", text("ltHour"),
             timeSet("bPalnerCfg", "ltHour")},
            {"tbdownH: click", "tbdownH", Input::Click, "04", text("ltHour"),
             timeSet("bPalnerCfg", "ltHour")},
            {"tbupM: click", "tbupM", Input::Click, "06", text("ltMinutes"),
             timeSet("bPalnerCfg", "ltMinutes")},
            {"tbdownM: click", "tbdownM", Input::Click, "04", text("ltMinutes"),
             timeSet("bPalnerCfg", "ltMinutes")},
            {"ltHour: click and type", "ltHour", Input::ClickThenType, "typed into",
             edited("ltHour", "1"), emptied("ltHour", "bPalnerCfg")},
            {"ltMinutes: click and type", "ltMinutes", Input::ClickThenType, "typed into",
             edited("ltMinutes", "1"), emptied("ltMinutes", "bPalnerCfg")},
            {"cbtaction: click", "cbtaction", Input::Click, "open, below the box",
             listOpen("cbtaction"), page("bPalnerCfg")},
            {"tbStart: click", "tbStart", Input::Click, "countdown armed",
             [c] {
                 // tbStart's tag property reads 1 once the countdown is armed.
                 return Flag(c->tbStart->property("tag").toInt() == 1, "countdown armed",
                             "countdown idle");
             },
             [c] {
                 c->show();
                 Click(c->bPalnerCfg);
                 c->chTim->setChecked(true);
                 // chTim is checked and ltHour set to "05" before tbStart is clicked.
                 c->ltHour->setText(QStringLiteral("05"));
             }},
            // The about page's links.
            {"bWxsite: click", "bWxsite", Input::Click, "link opened", opened("site.example"),
             aboutPage},
            {"bCreate: click", "bCreate", Input::Click, "link opened", opened("/radiohosting"),
             aboutPage},
            {"bHelp: click", "bHelp", Input::Click, "link opened", opened("/mail.html"), aboutPage},
            {"bIos: click", "bIos", Input::Click, "link opened", opened("/player-ios"), aboutPage},
            {"bAndroid: click", "bAndroid", Input::Click, "link opened",
             opened("/play-android.html"), aboutPage},
            {"bVk: click", "bVk", Input::Click, "link opened", opened("vk.example"), aboutPage},
            {"bFaceBook: click", "bFaceBook", Input::Click, "link opened",
             opened("facebook.example"), aboutPage},
            {"bTwiter: click", "bTwiter", Input::Click, "link opened", opened("twitter.example"),
             aboutPage},
        };
    }

    // One press and one release, neither marked auto-repeated: a single key stroke to the window.
    void sendKeyTo(QWindow* window, Qt::Key key, const QString& typed,
                   Qt::KeyboardModifiers mods = {}) {
        QTest::simulateEvent(window, true, key, mods, typed, false);
        QTest::simulateEvent(window, false, key, mods, typed, false);
    }

private slots:
    // The opener is installed before the windows exist. Forms::Config is the settings window
    // created along with them, and every settings row uses it.
    void initTestCase() {
        useOpener = std::make_unique<ScopedInstance<UrlOpener>>(opener);
        windows = std::make_unique<PlayerWindows>(nullptr);
        main = &windows->main();
        config = Forms::Config;
        QVERIFY(config);
        main->move(100, 100);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main, bound::kWindowMs));
    }

    // The windows are destroyed before the opener scope ends.
    void cleanupTestCase() {
        windows.reset();
        useOpener.reset();
    }

    void mainWindow_data() { addRows(mainRows()); }
    // Every main-window row starts from the catalogue view with the settings hidden, obCfg and
    // obTimer unchecked, no share strip and no search box. After the row, the window goes back to
    // (100,100) so the next drag starts from the same place.
    void mainWindow() {
        QFETCH(int, index);
        // Each row starts from the catalogue view without search, strip or settings.
        config->hide();
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(false);
        if (main->panIzb->isVisible())
            main->obFavoritesClick();
        // Tag 1 means the strip is shown; obSocsetiClick hides it.
        if (main->obSocseti->property("tag").toInt() == 1)
            main->obSocsetiClick();
        main->panSerch->hide();
        main->obSerch->setProperty("tag", 0);
        runRow(main, mainRows()[size_t(index)]);
        main->move(100, 100);
    }

    // Uses the same table scheme as mainWindow_data.
    void settingsWindow_data() { addRows(configRows()); }
    // The settings window goes back to (300,200) before every row. The bselectdir click opens a
    // modal folder chooser and does not return until it closes, so that row runs outside runRow: a
    // ModalCloser made before the click closes the chooser and records that it appeared.
    void settingsWindow() {
        QFETCH(int, index);
        const Row row = configRows()[size_t(index)];
        config->move(300, 200);
        // QByteArray compares its bytes with the string.
        if (QByteArray(row.control) == "bselectdir") {
            row.setup();
            ModalCloser closer;
            Click(config->bselectdir);
            QCOMPARE(OutcomeOf(
                         [&closer] {
                             return closer.seen ? QStringLiteral("folder chooser opened")
                                                : QStringLiteral("no chooser");
                         },
                         QString::fromUtf8(row.expected)),
                     QString::fromUtf8(row.expected));
            // Skips runRow, which would click bselectdir a second time.
            return;
        }
        runRow(config, row);
    }

    // Held keys act once on their real release (an even count of releases
    // would hide acting on each); the volume keys repeat.
    void heldKeys_data() {
        QTest::addColumn<bool>("settingsInFront");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        // Each key is tried once with the main window in front and once with the settings window
        // in front.
        for (bool settings : {false, true}) {
            const QByteArray where = settings ? "settings in front: " : "main in front: ";
            QTest::newRow(where + "held space")
                << settings << int(Qt::Key_Space) << " " << 0 << "play/pause flipped once";
            QTest::newRow(where + "held v")
                << settings << int(Qt::Key_V) << "v" << 0 << "mute flipped once";
            QTest::newRow(where + "held Ctrl+F")
                << settings << int(Qt::Key_F) << "\x06" << int(Qt::ControlModifier)
                << "favourites flipped once";
            // HoldKey with 5 repeats sends six presses and six releases; one Up stroke raises the
            // volume by 5 (see hotKeysOverSettings), so six give 30.
            QTest::newRow(where + "held Up")
                << settings << int(Qt::Key_Up) << "" << 0 << "volume up by 30";
        }
        // Only with the main window in front.
        QTest::newRow("main in front: held Ctrl+P")
            << false << int(Qt::Key_P) << "\x10" << int(Qt::ControlModifier)
            << "settings flipped once";
    }

    // Resets playback, the volume to 50, the unmuted buttons, the favourites and the settings
    // window. It clears the focus in both windows so no control takes the key, records the states
    // before the key, and compares them after it.
    void heldKeys() {
        QFETCH(bool, settingsInFront);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        main->obCfg->setChecked(false);
        main->obTimer->setChecked(false);
        config->hide();
        if (main->panIzb->isVisible())
            main->obFavoritesClick();
        main->obPlayPause->setChecked(false);
        main->volbar->setValue(50);
        main->obvol->hide();
        main->obvoloff->show();
        QWidget* front = main;
        for (QWidget* window : {static_cast<QWidget*>(main), static_cast<QWidget*>(config)})
            if (QWidget* typing = window->focusWidget())
                typing->clearFocus();
        if (settingsInFront) {
            config->show();
            Click(config->bOsnovCfg);
            front = config;
        }
        front->raise();
        front->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(front, bound::kWindowMs));
        // Taken after the front window is active, as the baseline each flip is measured against.
        const bool muted = main->obvol->isVisible();
        const bool favourites = main->panIzb->isVisible();
        const bool settings = config->isVisible();
        // Five auto-repeated release and press pairs come between the first press and the real
        // release.
        HoldKey(front->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), typed, 5);
        const QString outcome = OutcomeOf(
            [&]() -> QString {
                // obPlayPause starts unchecked, so checked means it flipped an odd number of
                // times.
                if (key == Qt::Key_Space)
                    return main->obPlayPause->isChecked() ? "play/pause flipped once"
                                                          : "play/pause unchanged";
                if (key == Qt::Key_V)
                    return main->obvol->isVisible() != muted ? "mute flipped once"
                                                             : "mute unchanged";
                if (key == Qt::Key_F)
                    return main->panIzb->isVisible() != favourites ? "favourites flipped once"
                                                                   : "favourites unchanged";
                if (key == Qt::Key_P)
                    return config->isVisible() != settings ? "settings flipped once"
                                                           : "settings unchanged";
                // The only other key in the table is Up.
                return QStringLiteral("volume up by %1").arg(main->volbar->value() - 50);
            },
            expected);
        closePopups();
        QCOMPARE(outcome, expected);
    }

    // With the settings window in front, its lists leave the hot keys alone.
    void hotKeysOverSettings_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        for (const char* tab : {"bOsnovCfg", "bPalnerCfg", "bAboutusCfg"}) {
            const QByteArray page(tab);
            QTest::newRow(page + ": space") << tab << int(Qt::Key_Space) << " "
                                            << "playing, lists closed";
            // One Up from 50 gives 55; one Down gives 45.
            QTest::newRow(page + ": Up") << tab << int(Qt::Key_Up) << ""
                                         << "volume 55, lists unchanged";
            QTest::newRow(page + ": Down") << tab << int(Qt::Key_Down) << ""
                                           << "volume 45, lists unchanged";
        }
        QTest::newRow("bOsnovCfg after a click on the preset list: space")
            << "cbSettinggsequal" << int(Qt::Key_Space) << " "
            << "playing, lists closed";
    }

    // Shows the settings on the page with the focus cleared, brings the window to the front,
    // records the three lists' indexes and sends one key stroke. Space must start playback with no
    // list opened; Up and Down must change the volume and leave every list as it was.
    void hotKeysOverSettings() {
        QFETCH(QString, tab);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        main->obPlayPause->setChecked(false);
        main->volbar->setValue(50);
        config->show();
        if (QWidget* typing = config->focusWidget())
            typing->clearFocus();
        if (tab == QLatin1String("cbSettinggsequal")) {
            Click(config->bOsnovCfg);
            // The click opens the list and hidePopup closes it, so the Space that follows meets a
            // box that has just been used.
            Click(config->cbSettinggsequal);
            config->cbSettinggsequal->hidePopup();
        } else {
            Click(config->findChild<QRadioButton*>(tab));
        }
        config->raise();
        config->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(config, bound::kWindowMs));
        const int preset = config->cbSettinggsequal->currentIndex();
        const int language = config->cbLanguage->currentIndex();
        const int action = config->cbtaction->currentIndex();
        sendKeyTo(config->windowHandle(), Qt::Key(key), typed);
        const QString outcome = OutcomeOf(
            [&] {
                // Any visible list popup in the settings window counts as opened.
                bool listOpen = false;
                for (QComboBox* list : config->findChildren<QComboBox*>())
                    listOpen = listOpen || list->view()->window()->isVisible();
                const bool listsSame = preset == config->cbSettinggsequal->currentIndex() &&
                                       language == config->cbLanguage->currentIndex() &&
                                       action == config->cbtaction->currentIndex();
                return key == Qt::Key_Space
                           ? Flag(main->obPlayPause->isChecked(), "playing", "not playing") +
                                 Flag(listOpen, ", a list opened", ", lists closed")
                           : QStringLiteral("volume %1").arg(main->volbar->value()) +
                                 Flag(listsSame, ", lists unchanged", ", a list changed");
            },
            expected);
        closePopups();
        QCOMPARE(outcome, expected);
    }
};

// The settings hold the link bases that the about-page rows and the video search check. If writing
// them fails, the program returns 2 before any test runs.
int main(int argc, char** argv) {
    QTemporaryDir home;
    UsePrivateUser(home.path());
    if (!UseSettings(home.path(), "[links]\n"
                                  "site=http://site.example\n"
                                  "video_search=https://video.example\n"
                                  "share_page=http://site.example/player\n"
                                  "share_facebook=https://facebook.example\n"
                                  "vk_group=http://vk.example/wavelux\n"
                                  "twitter_account=https://twitter.example/wavelux\n"))
        return 2;
    QApplication app(argc, argv);
    // A window closing during a row does not quit the application, so the remaining rows still
    // run.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallStyleBook(app);
    RealInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_input.moc"
