#pragma once

#include <string>

// The service's TLS identity: its own CA and a server certificate for 127.0.0.1 and localhost,
// made in the data folder on first start and reused afterwards.
struct CertificateFiles {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
};

CertificateFiles ensureCertificates(const std::string& dataDir);
