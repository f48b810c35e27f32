/*
 * Builds the settings window's option controls as its children, each named by setObjectName, then
 * loads the saved settings into them. Apply saves the controls back and hides the window.
 */
#include "windows/FConfig.h"

#include "windows/Forms.h"
#include "windows/SettingsBulk.h"
#include "windows/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace wavelux {

TConfig::TConfig()
    : BorderlessWindow("Config") {
    Forms::Config = this;
    resize(555, 375);

    // Each checkbox is a child of the window. The state given here is what it holds before
    // FormCreate loads the settings.
    auto check = [this](const char* name, bool checked) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
        return box;
    };
    cbEqual = check("cbEqual", false);
    chUpdate = check("chUpdate", true);
    SliceT = check("SliceT", false);
    chRememberchannel = check("chRememberchannel", false);
    chRememberfilters = check("chRememberfilters", true);
    chProxy = check("chProxy", false);
    // Ten vertical bars with a range of 0 to 30, each starting at 15, the middle. The "tag"
    // property holds the band from 0 to 9, while the names run eq1 to eq10.
    for (int band = 0; band < 10; ++band) {
        eq[size_t(band)] = new TrackBar(Qt::Vertical, 0, 30, this);
        eq[size_t(band)]->setObjectName(QStringLiteral("eq%1").arg(band + 1));
        eq[size_t(band)]->setProperty("tag", band);
        eq[size_t(band)]->SetValue(15);
    }
    // The buffer bar ranges from 1 to 5.
    bufbar = new TrackBar(Qt::Horizontal, 1, 5, this);
    bufbar->setObjectName(QStringLiteral("bufbar"));
    cbSettinggsequal = new QComboBox(this);
    cbSettinggsequal->setObjectName(QStringLiteral("cbSettinggsequal"));
    lPath = new QLabel(this);
    lPath->setObjectName(QStringLiteral("lPath"));
    // Plain text, so a path is never read as rich text.
    lPath->setTextFormat(Qt::PlainText);
    auto edit = [this](const char* name) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        return line;
    };
    eIpAddres = edit("eIpAddres");
    ePort = edit("ePort");
    eLogin = edit("eLogin");
    ePass = edit("ePass");
    // Password echo mode keeps the proxy password off the screen.
    ePass->setEchoMode(QLineEdit::Password);

    // Runs last, once every control exists, since LoadSettings is handed the whole window.
    FormCreate();
}

void TConfig::FormCreate() {
    LoadSettings(*this);
}

// The settings are saved before the window hides.
void TConfig::bApplyClick() {
    SaveSettings(*this);
    hide();
}

void TConfig::bufbarChange() {}

} // namespace wavelux
