#pragma once

#include "ScriptedDialogs.h"

#include <QPrinter>

/// Scripted dialogs whose print dialog is accepted, printing into a PDF file.
class PdfPrintDialogs : public ScriptedDialogs {
public:
    explicit PdfPrintDialogs(QString file) : m_file(std::move(file)) {}
    bool printerSetup(QPrinter &printer) override {
        ++printDialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        return true;
    }
    int printDialogs = 0;

private:
    QString m_file;
};
