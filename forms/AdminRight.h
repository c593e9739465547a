#pragma once
// The framework's own tables (rights, settings, form definitions) are edited by administrators
// only: a user level of at least AdminUserLevel and the system password. An operator who may
// add and change records of the hotel still cannot grant himself rights or rewrite stored SQL.

constexpr int AdminUserLevel = 5;

// True when the logged-in user's level is high enough; otherwise says so (when `tell`).
bool HasAdminLevel(bool tell = true);
// The level, then the system password: true when both hold. Each refusal is shown once.
bool ConfirmAdministrator();
