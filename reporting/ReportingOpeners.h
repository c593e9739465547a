#pragma once
// The windows of the reporting layer that lower layers open: installed once at start-up.

void RegisterReportingOpeners();
