// Files dropped on the main window open as documents (local files only).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace vektrum::shell {

class FileDropOpener : public QObject {
    Q_OBJECT
public:
    // Accepts drops on `window` and hands each dropped local file to `open`.
    FileDropOpener(QWidget* window, std::function<void(const QString& path)> open);
    ~FileDropOpener() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(const QString&)> open_;
};

}  // namespace vektrum::shell
