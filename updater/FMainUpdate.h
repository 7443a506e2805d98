#pragma once

#include "updater/Replacement.h"

#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QTimer;

/// The Updater's one window: a borderless note that waits, then swaps the program files.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(updater::UpdateRequest request,
                    updater::ProgramStarter start = updater::startProgram,
                    QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QTimer *Timer1;

    /// How the replacement ended; empty until the timer has fired.
    std::optional<updater::Outcome> outcome() const { return m_outcome; }

    void FormShow();
    void Panel1DblClick();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startTimerOnce();

    updater::UpdateRequest m_request;
    updater::ProgramStarter m_start;
    std::optional<updater::Outcome> m_outcome;
};
