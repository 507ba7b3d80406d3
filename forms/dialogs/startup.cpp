/*
 * Builds a fixed-size dialog with two tabs over one shared list, and reports the choice through a
 * callback. The list's selection decides whether OK is enabled. A double-click is turned into a
 * click on OK, so button, keyboard and mouse all reach the callback by the same route. The current
 * tab is read only at that moment, so changing tabs has no effect until OK is pressed.
 */
#include "forms/dialogs/startup.h"

#include "forms/widgets/formlook.h"
#include "forms/widgets/viewerpictures.h"

#include <QFrame>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <utility>

namespace {

// Reports every double-click on the list, on an item or not, after the list
// has updated its selection for it.
class DoubleClickList : public QListWidget
{
public:
    DoubleClickList(QWidget *parent, std::function<void()> onDoubleClick)
        : QListWidget(parent), m_onDoubleClick(std::move(onDoubleClick))
    { }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QListWidget::mouseDoubleClickEvent(event);
        m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

// The lambda given to the list captures the form while Button1 is not yet constructed. That works
// because it runs only on a later double-click, when the members exist.
TStartupForm::TStartupForm(QWidget *owner, std::function<void(int openExisting)> openArchive)
    : QDialog(owner,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint),
      TabControl1(new QTabBar(this)),
      ListView1(new DoubleClickList(this, [this] { ListView1DblClick(); })),
      Button1(new QPushButton(QStringLiteral("OK"), this)),
      Button2(new QPushButton(QStringLiteral("Cancel"), this)),
      m_openArchive(std::move(openArchive))
{
    setObjectName(QStringLiteral("StartupForm"));
    setWindowTitle(QStringLiteral("Startup form"));
    setWindowIcon(viewerpictures::datFile());
    setFont(DesignFont());
    setFixedSize(384, 143);

    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->addTab(QStringLiteral("Open"));
    TabControl1->addTab(QStringLiteral("New"));
    TabControl1->setDrawBase(false);
    TabControl1->setExpanding(false);
    TabControl1->setGeometry(5, 8, 376, TabControl1->sizeHint().height());
    // The body of the tab control; both tabs show the same list on it.
    auto *tabBody = new QFrame(this);
    tabBody->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    const int bodyTop = TabControl1->geometry().bottom();
    // The body starts on the tab bar's last pixel row and ends at y = 108 whatever the bar's
    // height. With a bar 24 high, bottom() is 8 + 24 - 1 = 31 and the height is 109 - 31 = 78.
    tabBody->setGeometry(5, bodyTop, 376, 8 + 101 - bodyTop);
    tabBody->lower();

    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(8, 31, 369, 73);
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setMovement(QListView::Static);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->addItem(new QListWidgetItem(viewerpictures::datFile(), QStringLiteral("DAT file")));
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TStartupForm::ListView1Change);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(224, 112, 73, 25);
    Button1->setDefault(true);
    // Disabled only until the constructor selects the first row below: that change reaches
    // ListView1Change, which is already connected, and enables the button.
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &TStartupForm::Button1Click);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(304, 112, 75, 25);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The first tab's item is chosen from the start, so Enter alone opens.
    ListView1->setCurrentRow(0);
    ListView1->setFocus(Qt::OtherFocusReason);
}

void TStartupForm::ListView1Change()
{
    Button1->setEnabled(!ListView1->selectedItems().isEmpty());
}

void TStartupForm::ListView1DblClick()
{
    if (!ListView1->selectedItems().isEmpty())
        Button1->click();
}

void TStartupForm::Button1Click()
{
    // The dialog stays on top of other windows, so it is hidden first; otherwise it could cover a
    // window the callback shows. accept() waits until the callback has returned.
    hide();
    // Tab index and argument run opposite ways: tab 0 passes 1, tab 1 passes 0.
    m_openArchive(TabControl1->currentIndex() == 0 ? 1 : 0);
    accept();
}

void TStartupForm::showEvent(QShowEvent *event)
{
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}
