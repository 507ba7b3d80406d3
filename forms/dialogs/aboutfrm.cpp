/*
 * Builds a small dialog of fixed size that shows the version and build date, a web address to
 * click and an OK button. The constructor lays out the widgets in pixels and then has the list
 * filled, with the year and date taken from the compiler's own date string. Clicks on the address
 * come in through an event filter, because a plain label has no click signal.
 */
#include "forms/dialogs/aboutfrm.h"

#include "forms/widgets/formlook.h"
#include "platform/desktop/launcher.h"

#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The project's own addresses.
const QString WebAddress = QStringLiteral("crateview.example/");
const QString MailAddress = QStringLiteral("cv@crateview.example");

// Collapsing the blanks turns "Mar  7 2025" into "Mar 7 2025", which fits the pattern. The C
// locale reads the English month names whatever the user's language is.
QDate CompilerDate(const char *compilerDate)
{
    // __DATE__ pads a one-digit day with a blank: "Mar  7 2025".
    return QLocale::c().toDate(QString::fromLatin1(compilerDate).simplified(), QStringLiteral("MMM d yyyy"));
}

} // namespace

// "Mar  7 2025" becomes "07.03.25", and a date that cannot be read gives an empty text.
QString BuildDateText(const char *compilerDate)
{
    const QDate date = CompilerDate(compilerDate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yy")) : QString();
}

// The window flags ask for a title bar without a close button, which leaves the OK button and the
// keyboard to end the dialog. Qt deletes the child widgets along with their parents.
TAbout::TAbout(QWidget *owner, desktop::Launcher &launcher)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      Panel1(new QFrame(this)),
      ListBox1(new QListWidget(Panel1)),
      Label1(new QLabel(WebAddress, Panel1)),
      Button1(new QPushButton(QStringLiteral("&Ok"), this)),
      m_launcher(launcher)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    // Set before the address label is measured further down, since its width depends on the
    // inherited font.
    setFont(DesignFont());
    setFixedSize(265, 156);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 1, 265, 124);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(20, 7, 225, 98);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    Label1->setObjectName(QStringLiteral("Label1"));
    // As wide as the address, centred under the list.
    const int labelWidth = Label1->sizeHint().width();
    // A label 105 pixels wide starts at (265 - 105) / 2 = 80.
    Label1->setGeometry((265 - labelWidth) / 2, 108, labelWidth, 13);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label1->installEventFilter(this);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(96, 128, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

// Seven rows of 13 pixels take 91 of the list's 98 pixels in height, so another row would no
// longer fit without scrolling.
void TAbout::FormCreate()
{
    // This is the day this source file was compiled, so a build that does not recompile it keeps
    // the older date.
    const char *const compilerDate = __DATE__;
    const QString year = QString::number(CompilerDate(compilerDate).year());
    ListBox1->addItems({
        QStringLiteral("Fallout 2 Crateview   ver. ") + QStringLiteral(CRATEVIEW_VERSION),
        QString(),
        QStringLiteral("  by the Crateview developers"),
        QStringLiteral("    Crateview project"),
        QStringLiteral("      Online, ") + year + QStringLiteral("   Build <") + BuildDateText(compilerDate)
            + QStringLiteral(">"),
        QString(),
        QStringLiteral("           E-mail:  ") + MailAddress,
    });
    // Rows of 13 pixels, so all seven lines show at once.
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSizeHint(QSize(0, 13));
}

// The label's text doubles as the target, so changing what is shown also changes what opens.
void TAbout::Label1Click()
{
    // Whether a browser started is not the dialog's concern: it stays open.
    m_launcher.openUrl(QStringLiteral("http://") + Label1->text());
}

bool TAbout::eventFilter(QObject *watched, QEvent *event)
{
    // The release must fall inside the label: pressing on it and letting go elsewhere opens
    // nothing.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && Label1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Left to QDialog, Esc would reject the dialog instead. Esc with a modifier still goes there, as
// do all other keys.
void TAbout::keyPressEvent(QKeyEvent *event)
{
    // Button1 is the cancel button too: Esc presses it and the dialog ends with OK.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAbout::showEvent(QShowEvent *event)
{
    // Done on every show, so a dialog that is shown again returns to the centre.
    CentreOnScreen(*this);
    QDialog::showEvent(event);
}
