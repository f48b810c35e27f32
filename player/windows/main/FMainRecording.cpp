// Recording the playing stream to MP3 files through the external encoder:
// the record and stop-recording buttons, the blinking dot, the whole-stream
// and per-track files, a recording that can no longer be written, and opening
// the recording folder.
#include "audio/AudioLibrary.h"
#include "logic/LogError.h"
#include "logic/recording/RecordNames.h"
#include "platform/UrlOpener.h"
#include "windows/Forms.h"
#include "windows/main/FMain.h"
#include "windows/main/TitleStrip.h"
#include "windows/settings/FConfig.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace wavelux {

namespace {

const QString kWholeStream = QStringLiteral("recob");
const QString kPerTrack = QStringLiteral("slice");
constexpr int kBlinkHalfPeriodMs = 500;

QString RecordingFolder() {
    return Forms::Config ? Forms::Config->lPath->text() : QString();
}

// The encoder took the sound slower than it played, and some found no room.
void ReportLostSound(const QString& path) {
    LogError(QStringLiteral("запись"),
             QStringLiteral("the encoder falls behind, sound is lost: %1").arg(path));
}

} // namespace

void TMain::ConnectRecording() {
    connect(obRecon, &QPushButton::clicked, this, &TMain::obReconClick);
    connect(obRec, &QPushButton::clicked, this, &TMain::obRecClick);
    connect(obDir, &QPushButton::clicked, this, &TMain::obDirClick);
    auto* dot = new QGraphicsOpacityEffect(recmig);
    recmig->setGraphicsEffect(dot);
    recBlink_.setInterval(kBlinkHalfPeriodMs);
    connect(&recBlink_, &QTimer::timeout, this,
            [dot] { dot->setOpacity(dot->opacity() > 0.5 ? 0.0 : 1.0); });
    connect(&recBlink_, &QTimer::timeout, this, &TMain::CheckRecording);
}

// obRec's "goloop" and "image2" and recmig's "Circle1".
void TMain::ShowRecording(bool recording) {
    obRecon->setVisible(!recording);
    obRec->setVisible(recording);
    obRec->setProperty("recording", recording);
    obRec->style()->unpolish(obRec);
    obRec->style()->polish(obRec);
    if (auto* dot = qobject_cast<QGraphicsOpacityEffect*>(recmig->graphicsEffect()))
        dot->setOpacity(1.0);
    recmig->setVisible(recording);
    if (recording)
        recBlink_.start();
    else
        recBlink_.stop();
}

void TMain::obReconClick() {
    Guarded("запись", [this] {
        if (engine_->Audio().ChannelIsActive(engine_->StreamHandle()) != ActiveState::Playing) {
            obRecon->show();
            obRec->hide();
            return;
        }
        ShowRecording(true);
        if (!Forms::Config->SliceT->isChecked()) {
            RecordMode = kWholeStream;
            StartStreamRecording();
        } else {
            RecordMode = kPerTrack;
            StartTrackRecording();
        }
    });
}

void TMain::obRecClick() {
    ShowRecording(false);
    engine_->Audio().EncodeStop(engine_->StreamHandle());
    RecordMode.clear();
    recordingStream_ = recordingEncoder_ = 0;
    recordingFile_.reset();
}

void TMain::StopRecording() {
    obRecClick();
}

void TMain::StartRecording() {
    if (RecordMode == kWholeStream)
        StartStreamRecording();
    else if (RecordMode == kPerTrack)
        StartTrackRecording();
}

void TMain::TrackChanged() {
    if (Forms::Config && Forms::Config->SliceT->isChecked() && RecordMode == kPerTrack)
        StartTrackRecording();
}

void TMain::StartTrackRecording() {
    Guarded("запись трека", [this] {
        // A file that could no longer be written ends the recording; no
        // further (empty) file is started.
        if (RecordingEncoderEnded())
            return EndFailedRecording(QStringLiteral("the encoder ended: %1")
                                          .arg(recordingFile_ ? recordingFile_->path : QString()));
        const QString title = Titles->Text(TitleStrip::First);
        engine_->Audio().EncodeStop(engine_->StreamHandle());
        StartEncoder(TrackName(title, RecordCounter));
    });
}

void TMain::StartStreamRecording() {
    Guarded("запись потока",
            [this] { StartEncoder(StreamName(engine_->CurrentStationName, RecordCounter)); });
}

// The file is claimed before the encoder starts, so that no recording ever
// replaces a file; when the folder takes no file or the encoder does not
// start, the buttons show that nothing is being recorded.
void TMain::StartEncoder(const QString& name) {
    const std::optional<RecordingFile> file = ReserveRecordingFile(RecordingFolder(), name);
    const AudioHandle stream = engine_->StreamHandle();
    const AudioHandle encoder =
        file ? engine_->Audio().EncodeStart(stream, EncoderArguments(*file), kEncodeAutofree,
                                            [this, path = file->path](AudioHandle) {
                                                QMetaObject::invokeMethod(
                                                    this, [path] { ReportLostSound(path); },
                                                    Qt::QueuedConnection);
                                            })
             : 0;
    if (encoder != 0) {
        recordingStream_ = stream;
        recordingEncoder_ = encoder;
        recordingFile_ = file;
        return;
    }
    if (file)
        QFile::remove(file->path);
    obRecClick();
}

// Only the file of the stream that plays is watched: when the stream goes,
// its file ends with it and the next stream starts its own.
bool TMain::RecordingEncoderEnded() {
    if (recordingEncoder_ == 0 || recordingStream_ != engine_->StreamHandle())
        return false;
    // Stopped without an error: it ended by itself, and was reaped.
    return engine_->Audio().EncodeIsActive(recordingEncoder_) == ActiveState::Stopped &&
           AudioLibrary::ErrorGetCode() == AudioError::Ok;
}

void TMain::CheckRecording() {
    if (RecordMode.isEmpty() || !recordingFile_)
        return;
    const QString path = recordingFile_->path;
    if (RecordingEncoderEnded())
        EndFailedRecording(QStringLiteral("the encoder ended: %1").arg(path));
    else if (recordingStream_ == engine_->StreamHandle() &&
             engine_->Audio().EncodeIsActive(recordingEncoder_) == ActiveState::Playing &&
             !RecordingFileInPlace(*recordingFile_))
        EndFailedRecording(QStringLiteral("the file or its folder is gone: %1").arg(path));
}

// What was written stays; a claimed file that never got a byte goes.
void TMain::EndFailedRecording(const QString& reason) {
    LogError(QStringLiteral("запись"), reason);
    if (recordingFile_ && RecordingFileInPlace(*recordingFile_) &&
        QFileInfo(recordingFile_->path).size() == 0)
        QFile::remove(recordingFile_->path);
    obRecClick();
}

void TMain::obDirClick() {
    Guarded("открытие папки с записями", [] {
        const QString path = RecordingFolder();
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!CurrentUrlOpener().OpenFolder(folder))
            throw std::runtime_error("the folder was not opened");
    });
}

} // namespace wavelux
