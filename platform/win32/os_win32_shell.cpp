// The shell and the Authenticode check on the real Windows.
#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <vector>

#include "platform/os.h"

namespace os {

HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT showCommand) {
  return ::ShellExecuteA(window, operation, file, parameters, directory, showCommand);
}

namespace {
// The subject of the certificate that signed the file, from the state WinVerifyTrust kept.
std::string SignerSubject(HANDLE stateData) {
  CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
  CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0)
                                         : nullptr;
  CRYPT_PROVIDER_CERT* cert = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
  if (!cert || !cert->pCert) return "";
  const DWORD size =
      CertGetNameStringA(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  std::vector<char> name(size ? size : 1);
  CertGetNameStringA(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), size);
  return name.data();
}
}  // namespace

LONG VerifyFileSignature(LPCSTR file, std::string& signerSubject) {
  signerSubject.clear();
  std::vector<WCHAR> path(MultiByteToWideChar(CP_ACP, 0, file, -1, nullptr, 0) + 1);
  MultiByteToWideChar(CP_ACP, 0, file, -1, path.data(), static_cast<int>(path.size()));
  WINTRUST_FILE_INFO fileInfo = {};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = path.data();
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG result =
      WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  if (result == ERROR_SUCCESS) signerSubject = SignerSubject(data.hWVTStateData);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

}  // namespace os

namespace os {

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  return ::Shell_NotifyIconW(message, data);
}

}  // namespace os
