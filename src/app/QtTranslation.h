// Qt's own texts (the standard buttons of a message box: "确定") in the window's language.
#pragma once
#include <QTranslator>
#include <memory>

// Installs Qt's Simplified Chinese translation in the application and returns it (it is removed when
// destroyed); null when the system has none.
std::unique_ptr<QTranslator> InstallQtTranslation();
