// The one look of the tool windows: a Hei face whose Latin letters and digits are drawn with its Chinese
// ones, so that "CH1" and "模块温度" stand alike, at one size; and the one sign of the degree Celsius.
// The form and the About box keep their own Song face.
#pragma once
#include <QFont>
#include <QString>

class QWidget;

namespace tools {

inline constexpr double ToolPt = 9;
inline const QString Celsius = QStringLiteral("℃");

QFont ToolFont(bool bold = false);
// Gives a tool window the tool font; its controls inherit it. Called again once its controls are made:
// the header of a table made before the table joined the window can keep the application's font.
void UseToolLook(QWidget& window);

}  // namespace tools
