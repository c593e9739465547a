/*
 * Guards operations with passwords kept in the configuration and with a challenge and answer for
 * technicians. AskOperationPassword reads one password per operation and AskSystemPassword reads
 * the system password. Both compare through samePassword and show NoRightText when they refuse.
 * AskTechnicianCode shows a random challenge in the dialog title and accepts only the number that
 * TechnicianCounterCode derives from that challenge and the installation's constant.
 */
#include "core/SDM.h"

#include "core/Openers.h"

#include <QApplication>
#include <QInputDialog>
#include <QRandomGenerator>

namespace {

const QString NoRightText = QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !");

// Compares without stopping at the first difference, so the time taken tells nothing.
bool samePassword(const QString &typed, const QString &stored)
{
    const QByteArray a = typed.toUtf8();
    const QByteArray b = stored.toUtf8();
    // The length difference goes into diff first, so two texts that differ only in length never
    // compare equal, even where zero padding would make their bytes match.
    unsigned diff = unsigned(a.size() ^ b.size());
    const qsizetype n = qMax(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

} // namespace

bool TFSDM::AskOperationPassword(const QString &operation, const QString &defaultPassword)
{
    const QString caption
        = TranslateOrKeep(operation) + TranslateOrKeep(QStringLiteral(" Giriniz"));
    const QString stored = ReadConfigFor(QStringLiteral("Sistem"), operation, defaultPassword);
    // With no stored password (and an empty default) the operation goes ahead without a prompt.
    if (stored.isEmpty())
        return true;
    QString typed;
    const bool confirmed = openers::AskPassword(caption, typed);
    // Cancelling the prompt counts as a refusal and shows the same message as a wrong password.
    const bool ok = confirmed && samePassword(typed, stored);
    if (!ok)
        ShowMsg(NoRightText);
    return ok;
}

bool TFSDM::AskSystemPassword()
{
    QString typed;
    // The desk reads the prompt in its own language.
    const bool confirmed = openers::AskPassword(IsSystemLanguageTurkish()
            ? QStringLiteral("Lütfen Sistem Şifresini Giriniz")
            : QStringLiteral("Please Enter System Password"),
        typed);
    // The stored system password defaults to empty, but unlike an operation password it is no free
    // pass: the user must still confirm the prompt with a typed text that matches.
    const QString stored
        = ReadConfig(QStringLiteral("Sistem"), QStringLiteral("Sistem Şifresi"), {});
    if (confirmed && samePassword(typed, stored))
        return true;
    ShowMsg(NoRightText);
    return false;
}

int TFSDM::TechnicianCounterCode(int challenge)
{
    // The constant is the installation's own, so another installation's answers do not fit here.
    bool ok = false;
    const qint64 constant = ReadDatabaseIni(
        QStringLiteral("Sistem"), QStringLiteral("Teknisyen Kodu Sabiti"), QStringLiteral("12345"))
                                .trimmed()
                                .toLongLong(&ok);
    // A missing or non-numeric setting falls back to the built-in constant; a negative setting is
    // accepted as read.
    const qint64 k = ok ? constant : 12345;
    // Example with k = 5 and challenge 100: 700 + 5 = 705, 705 % 99999 = 705, then (705 + 99999) %
    // 99999 = 705. The second modulo keeps a negative k inside 0..99998: with k = -1000 and
    // challenge 0, -1000 % 99999 is -1000 in C++, and -1000 + 99999 = 98999.
    return int(((qint64(challenge) * 7 + k) % 99999 + 99999) % 99999);
}

bool TFSDM::AskTechnicianCode()
{
    // bounded(99999) gives 0..99998, the same range as the answers.
    const int challenge = int(QRandomGenerator::global()->bounded(99999));
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("TechnicianCodeDialog"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(
        TranslateOrKeep(QStringLiteral("Guvenlik Kodu:")) + QString::number(challenge));
    dialog.setLabelText(TranslateOrKeep(QStringLiteral("Lütfen Karşı Kodu Giriniz")));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    bool isNumber = false;
    // A cancelled dialog or a non-numeric answer returns false without any message.
    const int answer = dialog.textValue().trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;
    return answer == TechnicianCounterCode(challenge);
}
