// The one look of the tool windows: the form's Song face (its own, with SimSun's narrow digits, for the
// Latin letters as for the Chinese), at one size; and the form's sign of the degree Celsius. The face is
// the one the form has loaded already, so a tool window adds no font to the program's memory.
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
