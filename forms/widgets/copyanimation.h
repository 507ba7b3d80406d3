#pragma once
// Animate1 of the progress dialog: a sheet of paper flying from one folder to
// another, over and over, while the dialog is open.

#include <QTimer>
#include <QWidget>

class CopyAnimation : public QWidget
{
    Q_OBJECT
public:
    // The frame after which the loop starts again.
    static constexpr int StopFrame = 34;

    explicit CopyAnimation(QWidget *parent = nullptr);
    int frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QTimer m_timer;
    int m_frame = 0;
};
