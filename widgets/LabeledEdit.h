#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace widgets {

/// A one-line edit with its attached label above it.
class LabeledEdit : public QWidget {
    Q_OBJECT

public:
    explicit LabeledEdit(QWidget *parent = nullptr);

    QLabel *editLabel() const { return m_label; }
    QLineEdit *edit() const { return m_edit; }

    QString text() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

} // namespace widgets
