// A raised panel with its caption centred, that reports clicks.
#pragma once

#include <QLabel>

class Panneau : public QLabel {
    Q_OBJECT
public:
    explicit Panneau(QWidget* parent = nullptr) : QLabel(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
    }

signals:
    void clique();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        emit clique();
    }
};
