// The settings window's part of recording: the split box and the folder chooser.
#include "audio/AudioLibrary.h"
#include "logic/InterfaceTexts.h"
#include "platform/AppPaths.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace wavelux {

void TConfig::ConnectRecording() {
    connect(SliceT, &QCheckBox::toggled, this, &TConfig::SliceTChange);
    connect(bselectdir, &QPushButton::clicked, this, &TConfig::bselectdirClick);
}

// The current file ends; the mode and the buttons stay, so the next stream or
// title records again in the mode that was chosen.
void TConfig::SliceTChange() {
    if (Forms::Main)
        Forms::Main->Engine().Audio().EncodeStop(Forms::Main->Engine().StreamHandle());
}

void TConfig::bselectdirClick() {
    const QString folder = QFileDialog::getExistingDirectory(this, GetLangLine(40), QString());
    if (!folder.isEmpty())
        lPath->setText(FolderText(folder));
}

} // namespace wavelux
