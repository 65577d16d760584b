// Joins the module panels' widgets, built from ModuleControls() on a window, to their logic.
#pragma once

class QWidget;
class ModuleCommands;

// Every panel button's click goes to commands.press; every change, click and loss of focus of `bt` to
// commands.listChanged("bt"). The connections last as long as the window; commands must outlive it.
void connectModulePanels(QWidget* window, ModuleCommands& commands);
