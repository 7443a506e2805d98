/*
 * Stacks a label above a one-line edit with no margins and two pixels between them; reading and
 * writing the text go straight to the edit.
 */
#include "widgets/LabeledEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace widgets {

LabeledEdit::LabeledEdit(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_edit(new QLineEdit(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    // With the edit as buddy, the label's mnemonic key moves focus to the edit.
    m_label->setBuddy(m_edit);
}

QString LabeledEdit::text() const {
    return m_edit->text();
}

void LabeledEdit::setText(const QString &text) {
    m_edit->setText(text);
    m_edit->setCursorPosition(0); // a text longer than the box shows its start
}

} // namespace widgets
