#pragma once

#include "logic/userstations/UserStationEdits.h"
#include "windows/common/BorderlessWindow.h"

#include <QImage>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wavelux {

// The logo place of the dialog: shows the chosen picture fitted into its
// square and asks for a picture when clicked.
class LogoPicker : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    const QImage& picture() const { return picture_; }
    void setPicture(QImage picture);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

// The add/edit dialog of the user stations: a stay-on-top window, modal while
// shown. It checks the entry and hands it to the main window's handler, which
// stores it. Main thread only.
class TAddEdit : public BorderlessWindow {
    Q_OBJECT
public:
    TAddEdit();

    // Stores the request; an empty answer closes the dialog, a failure text is
    // shown to the user and the dialog stays open.
    using SubmitHandler = std::function<QString(const AddEditRequest& request)>;
    void SetSubmitHandler(SubmitHandler handler);

    // What the main window's add and edit buttons do before showing it.
    void PrepareAdd();
    void PrepareEdit(const MyChannelRecord& station, const QString& pathMyLogo);

    // The interface lines of the dialog in the current language.
    void ApplyLanguage();

    // A picture file as the chooser would pick it; false when it cannot be read.
    bool LoadPictureFile(const QString& path);

    void bAddClick();
    void bCancelClick();
    void Button1Click();
    void blogoClick();

    QWidget* pantopbar = nullptr;
    QLabel* smalLogoWx = nullptr;
    QLabel* lTitle = nullptr;
    QPushButton* Button1 = nullptr;
    QWidget* panContent = nullptr;
    QWidget* bglogo = nullptr;
    QLabel* llogotext = nullptr;
    LogoPicker* blogo = nullptr;
    QLabel* lname = nullptr;
    QLineEdit* eName = nullptr;
    QLabel* lUrl = nullptr;
    QLineEdit* eUrl = nullptr;
    QPushButton* bAdd = nullptr; // tag: 0 add, 1 edit
    QPushButton* bCancel = nullptr;

    qint32 EditedChannel = -1;
    QString OldLogoPath;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetMode(int tag, int line);
    void SetPicture(QImage picture);

    SubmitHandler submit_;
};

} // namespace wavelux
