// The splash window: the product picture, a strip with the product line and the maker's web address.
// It counts the ticks of its 100 ms timer: at the 15th it shows the main window, at the 20th it closes.
// A click on the picture closes it at once. Activations count only when the user causes them: the
// window system handing the focus back after a modal box is not the user's doing.
#pragma once
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "platform/Event.h"
#include "platform/WindowTimer.h"

class Program;
class QLabel;
class QGroupBox;

class frmSplash final : public QWidget {
    Q_OBJECT
  public:
    explicit frmSplash(Program& program);
    ~frmSplash() override;

    WindowTimer& Timer1() { return *Timer1_; }
    int SplashTicks() const { return SplashTicks_; }

    // Raised when the window has been closed (unloaded).
    Event<> Unloaded;

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Form_Load();
    void Form_Activate();
    void Form_Click();
    void Timer1_Timer();
    void labURL_Click();
    void setLinkColour(Qt::GlobalColor colour);
    bool onPicture(const QPoint& pos) const;

    Program& program_;
    std::unique_ptr<WindowTimer> Timer1_;
    Connection tick_;
    QPixmap picture_;
    QGroupBox* Frame1_;
    QLabel* labURL_;
    int SplashTicks_ = 0;
    bool inTick_ = false;
    bool shown_ = false;
    bool unloaded_ = false;
    bool pressedOnPicture_ = false;
    bool focusHandedBack_ = false;  // a modal box over the splash has closed; its next activation follows
};
