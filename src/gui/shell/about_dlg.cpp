#include "gui/shell/about_dlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace vektrum::inline gui::inline shell {
namespace {

// Template 108 is laid out in dialog units: a quarter of the average character width
// across, an eighth of the character height down.
struct DialogUnits {
    explicit DialogUnits(const QFontMetrics& fm) : x(fm.averageCharWidth()), y(fm.height()) {}
    int X(int du) const { return (du * x + 2) / 4; }
    int Y(int du) const { return (du * y + 4) / 8; }
    QRect Rect(int left, int top, int width, int height) const {
        return {X(left), Y(top), X(width), Y(height)};
    }
    int x, y;
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("О программе Vektrum"));
    const DialogUnits du(fontMetrics());

    auto* title = new QLabel(QStringLiteral("Текст-ДЛК-9 конвертер"), this);
    auto* version = new QLabel(QStringLiteral("Версия 1.1"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The texts keep their places but never lose their ends to a narrow font.
    QRect titleRect = du.Rect(10, 10, 95, 8);
    titleRect.setWidth(std::max(titleRect.width(), title->sizeHint().width()));
    titleRect.setHeight(std::max(titleRect.height(), title->sizeHint().height()));
    title->setGeometry(titleRect);
    QRect versionRect = du.Rect(110, 10, 60, 8);
    versionRect.moveLeft(std::max(versionRect.left(), titleRect.right() + du.X(12)));
    versionRect.setSize(versionRect.size().expandedTo(version->sizeHint()));
    version->setGeometry(versionRect);
    QRect okRect = du.Rect(150, 40, 50, 14);
    okRect.setSize(okRect.size().expandedTo(QSize(ok->sizeHint().width(), okRect.height())));
    ok->setGeometry(okRect);

    const int width = std::max(du.X(207), std::max(versionRect.right(), okRect.right()) + du.X(7));
    setFixedSize(width, std::max(du.Y(61), okRect.bottom() + du.Y(7)));
}

}  // namespace vektrum::gui::shell
