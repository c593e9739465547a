#pragma once
// The FTP site's connection from the "ftp params" settings, read one way for every transfer:
// the FTP window, and the report designs' fetch and upload. The password comes from the private
// settings file Ftp.Ini, never from CONFIG.

#include "platform/net/FtpClient.h"

class TFSDM;

net::FtpSettings FtpSiteSettings(TFSDM &sdm);

// Puts `localFile` on the site as `remote` ("dir/name", folders already there) so that a failure
// at any step leaves the site's old file in place: the old one is renamed aside to
// "dir/SIL_name" + `stamp`, the new file goes up under a temporary name and is renamed into place.
// A new name, or a site that refuses renames, gets the file straight in place; a temporary file
// the site would not rename is removed. Throws net::FtpError.
void UploadKeepingOld(
    net::FtpClient &client, const QString &localFile, const QString &remote, const QString &stamp);
