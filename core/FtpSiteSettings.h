#pragma once
// The FTP site's connection from the "ftp params" settings, read one way for every transfer:
// the FTP window, and the report designs' fetch and upload. The password comes from the private
// settings file Ftp.Ini, never from CONFIG.

#include "platform/net/FtpClient.h"

class TFSDM;

net::FtpSettings FtpSiteSettings(TFSDM &sdm);

// Puts `localFile` on the site as `remote` ("dir/name", folders already there) so that a failure
// at any step leaves the site's old file in place: the new file goes up under a temporary name,
// the old one is renamed aside to "dir/SIL_name" + `stamp`, and the new one into place. Throws
// net::FtpError.
void UploadKeepingOld(
    net::FtpClient &client, const QString &localFile, const QString &remote, const QString &stamp);
