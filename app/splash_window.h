#pragma once
#include <QWidget>

class QLabel;

// The picture shown while the program opens its data.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
    QLabel *m_picture;
};
