/*
 * Checks the logged-in user's level against AdminUserLevel, telling a refusal when asked, and only
 * then asks for the system password.
 */
#include "forms/AdminRight.h"

#include "core/SDM.h"

bool HasAdminLevel(bool tell)
{
    if (UserLevel >= AdminUserLevel)
        return true;
    if (tell && FSDM)
        FSDM->ShowMsg(
            FSDM->TranslateOrKeep(QStringLiteral("Bu İşlemi Yapmak İçin Yetkiniz Yok !")));
    return false;
}

bool ConfirmAdministrator()
{
    return HasAdminLevel() && FSDM && FSDM->AskSystemPassword();
}
