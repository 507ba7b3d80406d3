/*
 * Shows a file's text in a chosen encoding and moves through it by search or by line. The list's
 * current row is the choice: changing it stores the encoding in the services and has fillText
 * decode m_file again and replace the shown text. FindNext and GoToLine work on the text view's
 * cursor, so they need the filled text that the constructor leaves behind.
 */
#include "forms/viewers/textfrm.h"

#include "forms/widgets/formlook.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

// Items go in by enum value, so a row number is also a TextEncoding. The casts from currentIndex
// and the starting row depend on this order.
void AddEncodingItems(QComboBox &list)
{
    for (int i = 0; i < crateview::TextEncodingCount; ++i)
        list.addItem(QString::fromUtf8(crateview::encodingName(static_cast<crateview::TextEncoding>(i)).data()));
}

TTextForm::TTextForm(QWidget *owner, const std::string &fileName, ViewerServices services)
    : QWidget(owner, Qt::Window),
      EncodingList(new QComboBox(this)),
      FindEdit(new QLineEdit(this)),
      TextView(new QPlainTextEdit(this)),
      StatusLabel(new QLabel(this)),
      m_services(services),
      m_file(fileName),
      m_shownName(QFile::decodeName(QByteArray::fromStdString(fileName)))
{
    setObjectName(QStringLiteral("TextForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(DesignFont());
    setWindowTitle(m_shownName);
    resize(640, 480);

    EncodingList->setObjectName(QStringLiteral("EncodingList"));
    AddEncodingItems(*EncodingList);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("Find"));
    TextView->setObjectName(QStringLiteral("TextView"));
    TextView->setReadOnly(true);
    TextView->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 6, 8, 6);
    bar->addWidget(new QLabel(QStringLiteral("Encoding"), this));
    bar->addWidget(EncodingList);
    bar->addStretch(1);
    bar->addWidget(FindEdit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(TextView, 1);
    layout->addWidget(StatusLabel);

    // The row is set before the signal is connected, so opening a window does not store the
    // starting encoding as a new choice. The first fill is therefore called directly below.
    EncodingList->setCurrentIndex(static_cast<int>(m_services.startEncoding()));
    connect(EncodingList, &QComboBox::currentIndexChanged, this, &TTextForm::EncodingChange);
    connect(FindEdit, &QLineEdit::returnPressed, this, &TTextForm::FindNext);
    fillText();
    show();
}

void TTextForm::EncodingChange()
{
    // m_services is a copy, but its encoding choices are references, so this reaches the values
    // later viewers start from.
    m_services.keep(static_cast<crateview::TextEncoding>(EncodingList->currentIndex()));
    fillText();
}

void TTextForm::FindNext()
{
    if (FindEdit->text().isEmpty())
        return;
    // A match becomes the selection and the next search goes on after it, so repeated Enter steps
    // through the matches. Case is ignored, the default of find.
    if (!TextView->find(FindEdit->text())) {
        // From the top again.
        TextView->moveCursor(QTextCursor::Start);
        // When the text occurs nowhere, the cursor stays at the start.
        TextView->find(FindEdit->text());
    }
}

void TTextForm::GoToLine(std::uint32_t line)
{
    const QTextBlock block = TextView->document()->findBlockByNumber(static_cast<int>(line) - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // KeepAnchor holds the start of the line in place, which makes the move a selection.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    TextView->setTextCursor(cursor);
    TextView->centerCursor();
}

void TTextForm::fillText()
{
    const auto chosen = static_cast<crateview::TextEncoding>(EncodingList->currentIndex());
    // Guess is resolved to a real encoding for decoding only; the list stays on Guess and the
    // status line names the result.
    const crateview::TextEncoding shown = m_file.resolve(chosen);
    // Setting the text resets the cursor, so a change of encoding goes back to the top.
    TextView->setPlainText(QString::fromUtf8(m_file.text(shown)));
    QString status = QStringLiteral("File: ") + m_shownName;
    if (chosen == crateview::TextEncoding::Guess)
        status += QStringLiteral("  (guessed: %1)").arg(QString::fromUtf8(crateview::encodingName(shown).data()));
    if (!m_file.isReadable())
        status += QStringLiteral("  (cannot be read)");
    StatusLabel->setText(status);
}
