#pragma once
// Rules every wire test holds the station's requests to, read from the TDS server's record.

#include "tests/support/TdsServer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace wire {

// A SET of session state inside an RPC: the server may undo it when the call returns (a prepared
// call or sp_executesql does; what a cursor call does is the server's own), so the station
// sends those as plain batches.
inline void expectNoSessionSetInCalls(const TdsServer &server)
{
    static const QRegularExpression sessionSet(
        QStringLiteral("\\bSET\\s+(NOCOUNT|DATEFORMAT|DATEFIRST|LANGUAGE|QUOTED_IDENTIFIER|"
                       "ANSI_\\w+|FMTONLY|NOEXEC|IDENTITY_INSERT|XACT_ABORT|LOCK_TIMEOUT|"
                       "TRANSACTION|TEXTSIZE|ROWCOUNT|ARITHABORT|CONCAT_NULL_YIELDS_NULL|"
                       "IMPLICIT_TRANSACTIONS|CONTEXT_INFO|NUMERIC_ROUNDABORT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<TdsServer::Request> sent = server.statements();
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const TdsServer::Request &r = sent.at(i);
        // Qt's ODBC driver sends this one itself, in a cursor call, as it opens; the station's
        // plain session batch right after it sets the same.
        if (r.text == QLatin1String("SET QUOTED_IDENTIFIER ON") && i + 1 < sent.size()
            && sent.at(i + 1).isPlainBatch()
            && sent.at(i + 1).text.contains(r.text, Qt::CaseInsensitive))
            continue;
        if (r.kind == QLatin1String("rpc")) {
            EXPECT_FALSE(sessionSet.match(r.text).hasMatch())
                << "a session SET went through " << r.rpc.toStdString() << ": "
                << r.text.toStdString();
        }
    }
}

} // namespace wire
