/*
 * Builds a non-native file dialog and runs it modally, with a proxy model over Qt's file system
 * model wording the size, type and date cells. ChooseFile takes its dialog from FileDialog and
 * reduces the outcome to one path. The proxy replaces only display text in those three columns;
 * the rest passes through from Qt's model.
 */
#include "tools/FileDialogs.h"

#include <QCoreApplication>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

#include "platform/Texts.h"

namespace tools {
namespace {
// The locale of the window's language, not the system's.
QLocale windowLocale() {
    return texts::language == "en" ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale(QLocale::Chinese, QLocale::China);
}

// Qt's file model words a file's size and type and writes its dates as the system's locale does; here
// they are the window's: "29 字节", "文件夹", "INI 文件", "2026-12-31 20:49" ("29 bytes", "Folder",
// "INI file" in English).
class WindowFileModel final : public QIdentityProxyModel {
    // The class has no Q_OBJECT, so this sets the context its tr looks texts up under; otherwise
    // the base class's context would be used.
    Q_DECLARE_TR_FUNCTIONS(tools::FileDialogs)
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // The cast gives null until a source model is set; that case and other roles, such as
        // icons, go to the base class.
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
            case SizeColumn:
                return info.isDir() ? QString() : windowLocale().formattedDataSize(info.size());
            case TypeColumn:
                if (info.isDir()) return tr("文件夹");
                // suffix() is the part after the last dot: "a.tar.gz" reads "GZ 文件", a name
                // without a dot just "文件".
                return info.suffix().isEmpty() ? tr("文件") : tr("%1 文件").arg(info.suffix().toUpper());
            case DateColumn:
                return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }

  private:
    // The column numbers of QFileSystemModel, whose column 0 is the name.
    static constexpr int SizeColumn = 1;
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;
};
}  // namespace

std::unique_ptr<QFileDialog> FileDialog(QWidget* parent, const QString& title, const QString& filter,
                                        QFileDialog::AcceptMode mode, const QString& suggested) {
    auto dialog = std::make_unique<QFileDialog>(parent, title, suggested, filter);
    // A native dialog would ignore the proxy model set below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLocale(windowLocale());
    dialog->setProxyModel(new WindowFileModel(dialog.get()));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return dialog;
}

QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, QFileDialog::AcceptMode mode,
                   const QString& suggested) {
    const auto dialog = FileDialog(parent, title, filter, mode, suggested);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front();
}

}  // namespace tools
