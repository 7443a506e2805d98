#pragma once

#include "lang/Language.h"
#include "widgets/Dialogs.h"
#include "services/ConversionHost.h"
#include "services/ConversionSettings.h"
#include "ui/FormMain.h"

#include <QLineEdit>

// The conversion sees the window through this adapter rather than as a base of TFMain, so
// that its `log` does not hide the math function inside the window's methods.
class MainConversionHost : public services::ConversionHost {
public:
    explicit MainConversionHost(TFMain &window) : m_window(window) {}

    void log(const QString &line) override { m_window._Log(line, false); }
    QString translate(const QString &key, const QString &spanishDefault) const override {
        return TraducirTexto(key, spanishDefault);
    }
    void showWarning(const QString &text) override {
        widgets::dialogs().messageBox(text, widgets::MessageType::Warning, widgets::Ok);
    }

    /// The GPSBabel path as the configuration page holds it now, and the debug mode.
    services::ConversionSettings settings() const {
        return services::ConversionSettings::forProgram(m_window.edtBabel->text(),
                                                        m_window.EXECLocal);
    }

private:
    TFMain &m_window;
};
