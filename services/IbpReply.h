#pragma once

#include <QByteArray>
#include <QString>

/// What the IBPindex service's reply page gives the program. The addresses keep the reply's
/// bytes: those outside ASCII are percent-encoded, never decoded as text.
struct IbpReply {
    QString URLNavigate; ///< the result page, beginning with the base address; empty when absent
    QString URLPDF;      ///< the PDF report; empty when the reply names none
    QByteArray Page;     ///< the reply with its relative style, picture and result links
                         ///< pointed at the base address
};

/// Reads the two addresses out of the reply and rewrites its relative links. `base` is the
/// service's root address ending in "/". Every search is literal and case-sensitive; each
/// rewrite replaces every occurrence, left to right, without searching what it inserted.
IbpReply TratarRespuestaIBP(const QByteArray &Reply, const QString &base);
