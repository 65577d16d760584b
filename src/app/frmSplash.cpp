#include "app/frmSplash.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <utility>

#include "BuildSettings.h"
#include "app/ModOpenFile.h"
#include "app/Program.h"
#include "platform/QtForm.h"

namespace {
constexpr int StartTick = 15;  // the main window is shown
constexpr int EndTick = 20;    // the splash closes

// Built with the window, in the language of the run.
std::vector<ControlRow> SplashControls() {
    using K = ControlKind;
    return {
        {K::Frame, "Frame1", "", frmSplash::tr("版权信息").toStdString(), 0, 9630, 12030, 1005},
        {K::Label, "Label1", "Frame1", "", 135, 270, 7260, 285, 9},
        {K::Label, "labURL", "Frame1", build::MakerUrl, 5190, 540, 2160, 180, 9},
    };
}
}  // namespace

frmSplash::frmSplash(Program& program)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      program_(program),
      Timer1_(program.context().makeTimer()),
      // Decoded here rather than through QPixmap's file cache, so that it goes with the window.
      picture_(QPixmap::fromImage(QImage(QStringLiteral(":/app/pictures/splash.png")))) {
    setObjectName("frmSplash");
    setWindowTitle("Form1");
    setFont(form::songti(9));
    setFixedSize(form::px(12015), form::px(10680));
    form::build(this, SplashControls());
    Frame1_ = form::control<QGroupBox>(this, "Frame1");
    labURL_ = form::control<QLabel>(this, "labURL");
    labURL_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labURL_->resize(labURL_->sizeHint());  // the label sizes itself to its text
    // Mouse moves without a button reach only widgets that track the mouse.
    for (QWidget* w : {static_cast<QWidget*>(Frame1_), static_cast<QWidget*>(labURL_)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    move(screen()->availableGeometry().center() - rect().center());
    // Another window taking the focus means that the splash did not get it back after the box (a late
    // report for the box, hidden by then, does not).
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused && focused != windowHandle() && focused->isVisible()) focusHandedBack_ = false;
    });

    Timer1_->setEnabled(false);
    Timer1_->setInterval(100);
    tick_ = Timer1_->Tick.subscribe([this] { Timer1_Timer(); });
    Form_Load();
}

frmSplash::~frmSplash() = default;

void frmSplash::Form_Load() {
    form::control<QLabel>(this, "Label1")->setText(tr("TMX-810温度变送模块调试软件 Korvanth") + " " + "V1.0");
}

void frmSplash::Form_Activate() { Timer1_->setEnabled(program_.StartupActive); }

void frmSplash::Form_Click() {
    Timer1_->setEnabled(false);
    close();
}

void frmSplash::Timer1_Timer() {
    // A tick served while the main window loads (in a message box's loop) is not counted: the count
    // goes on once the load is over.
    if (inTick_) return;
    inTick_ = true;
    ++SplashTicks_;
    if (SplashTicks_ == StartTick) {
        program_.StartupActive = false;
        program_.ShowMain();
    }
    if (SplashTicks_ == EndTick) {
        Timer1_->setEnabled(false);
        SplashTicks_ = 0;
        close();
    }
    inTick_ = false;
}

void frmSplash::labURL_Click() {
    ModOpenFile::ShellOpen(labURL_->text().toStdString(), {}, ModOpenFile::SW_SHOWNOACTIVATE);
}

void frmSplash::setLinkColour(Qt::GlobalColor colour) {
    QPalette palette = labURL_->palette();
    palette.setColor(QPalette::WindowText, colour);
    labURL_->setPalette(palette);
}

// When a modal box over the splash closes (the main window's load may show one), the window system
// gives the focus back to the splash: that activation is not the user's and does not count.
bool frmSplash::event(QEvent* e) {
    if (e->type() == QEvent::WindowUnblocked) focusHandedBack_ = true;
    if (e->type() == QEvent::WindowActivate && !std::exchange(focusHandedBack_, false)) Form_Activate();
    return QWidget::event(e);
}

// The first showing counts as the first activation, whether or not the window manager activates the
// window (a splash is often left inactive).
void frmSplash::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (shown_) return;
    shown_ = true;
    Form_Activate();
}

void frmSplash::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    if (unloaded_) return;
    unloaded_ = true;
    Timer1_->setEnabled(false);
    Unloaded.raise();
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

// The window's own surface is the picture: not the strip, not its labels.
bool frmSplash::onPicture(const QPoint& pos) const { return rect().contains(pos) && !childAt(pos); }

void frmSplash::mousePressEvent(QMouseEvent* e) {
    pressedOnPicture_ = e->button() == Qt::LeftButton && onPicture(e->position().toPoint());
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e) {
    const bool click =
        pressedOnPicture_ && e->button() == Qt::LeftButton && onPicture(e->position().toPoint());
    pressedOnPicture_ = false;
    if (click) Form_Click();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* e) {
    if (watched == labURL_ && e->type() == QEvent::MouseMove) {
        setLinkColour(Qt::blue);
        return true;  // not on to the strip beneath
    }
    if (watched == labURL_ && e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) labURL_Click();
        return true;
    }
    // Moves over Label1 never come here: it does not track the mouse, and Qt drops such moves.
    if (watched == Frame1_ && e->type() == QEvent::MouseMove) setLinkColour(Qt::black);
    return QWidget::eventFilter(watched, e);
}
