#pragma once

#include "shell/SkinButton.h"

// A push button whose caption the panel changes, with a dot animation while it is busy.
class BusyButton : public SkinButton {
    Q_OBJECT
public:
    static constexpr unsigned animationTimer = 8;

    BusyButton(QWidget* parent, int id, const QString& caption);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    void setBusy();
    void clearBusy();
    int phase() const { return phase_; }

protected:
    void onTimer(unsigned id) override;

private:
    void showPhase();

    QString caption_;
    int phase_ = 0;
};
