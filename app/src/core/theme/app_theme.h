#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// The connect button's colours, which the home screen requires the theme to carry.
class ConnectionButtonTheme {
    Q_GADGET
    QML_VALUE_TYPE(connectionButtonTheme)
    Q_PROPERTY(QColor idleColor MEMBER idleColor CONSTANT)
    Q_PROPERTY(QColor connectedColor MEMBER connectedColor CONSTANT)
public:
    QColor idleColor;
    QColor connectedColor;
    bool operator==(const ConnectionButtonTheme &) const = default;
};

// The application's one theme: Qt's Material style (light) with these colours. Every theme
// mode shows it, so the look never follows the platform's dark appearance. Views read it as
// the QML singleton Theme; the font family is empty, which keeps the toolkit's default font.
class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor scaffoldBackground MEMBER scaffoldBackground CONSTANT)
    Q_PROPERTY(QColor dialogBackground MEMBER dialogBackground CONSTANT)
    Q_PROPERTY(QColor railBackground MEMBER railBackground CONSTANT)
    Q_PROPERTY(QColor railLabel MEMBER railLabel CONSTANT)
    Q_PROPERTY(QColor railSelected MEMBER railSelected CONSTANT)
    Q_PROPERTY(int railLabelSize MEMBER railLabelSize CONSTANT)
    Q_PROPERTY(int railIconSize MEMBER railIconSize CONSTANT)
    Q_PROPERTY(QColor railIndicator MEMBER railIndicator CONSTANT)
    Q_PROPERTY(ConnectionButtonTheme connectionButton MEMBER connectionButton CONSTANT)
public:
    explicit AppTheme(QString fontFamily = {}, QObject *parent = nullptr);

    const QString &fontFamily() const { return m_fontFamily; }

    const QColor primary{0x19, 0x5B, 0xB9};
    const QColor onPrimary{Qt::white};
    const QColor scaffoldBackground{0xFD, 0xFD, 0xFD};
    const QColor dialogBackground{Qt::white};
    const QColor railBackground{Qt::white};
    const QColor railLabel{Qt::black};  // also the icons of entries not selected
    const QColor railSelected{0x00, 0x79, 0xFB};
    const int railLabelSize = 16;
    const int railIconSize = 25;
    const QColor railIndicator = QColor::fromRgbF(0x21 / 255.0f, 0x96 / 255.0f, 0xF3 / 255.0f, 0.3f);  // blue 500 at 30 %
    const ConnectionButtonTheme connectionButton{QColor(0x4A, 0x4D, 0x8B), QColor(0x44, 0xA3, 0x34)};

private:
    QString m_fontFamily;
};
