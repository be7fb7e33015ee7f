// CollectionPipeTest.cpp - a collection whose path names a pipe another
// program serves: shelver never connects to it (Windows, and Wine).
#if defined(_WIN32)

#include "RegistrarFixture.h"

#include <string>

#include <windows.h>

namespace {

// A pipe server of the test's own, whose overlapped ConnectNamedPipe
// completes when any client opens the pipe.
class PipeServer {
public:
  explicit PipeServer(const std::string &name) {
    m_hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hPipe = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    m_Overlapped.hEvent = m_hEvent;
    if (m_hPipe != INVALID_HANDLE_VALUE && !::ConnectNamedPipe(m_hPipe, &m_Overlapped)) {
      const DWORD nError = ::GetLastError();
      m_bListening = nError == ERROR_IO_PENDING;
      m_bConnected = nError == ERROR_PIPE_CONNECTED;
    }
  }
  ~PipeServer() {
    if (m_hPipe != INVALID_HANDLE_VALUE) {
      ::CancelIo(m_hPipe);
      ::CloseHandle(m_hPipe);
    }
    if (m_hEvent)
      ::CloseHandle(m_hEvent);
  }
  bool Listening() const { return m_bListening; }
  // Whether a client has opened the pipe by now.
  bool SawClient() {
    if (!m_bConnected && m_bListening)
      m_bConnected = ::WaitForSingleObject(m_hEvent, 0) == WAIT_OBJECT_0;
    return m_bConnected;
  }

private:
  HANDLE m_hPipe = INVALID_HANDLE_VALUE;
  HANDLE m_hEvent = nullptr;
  OVERLAPPED m_Overlapped = {};
  bool m_bListening = false;
  bool m_bConnected = false;
};

std::string TestPipeName() {
  return "\\\\.\\pipe\\shelver-MSDN-" + std::to_string(::GetCurrentProcessId());
}

TEST(PipeServerControl, SeesAClientThatOpensThePipe) {
  // Without this, a server that never notices anyone would pass the test
  // below.
  PipeServer server(TestPipeName() + "-control");
  ASSERT_TRUE(server.Listening());
  EXPECT_FALSE(server.SawClient());
  HANDLE hClient = ::CreateFileA((TestPipeName() + "-control").c_str(), GENERIC_READ, 0,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(hClient, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(server.SawClient());
  ::CloseHandle(hClient);
}

TEST_F(RegistrarFixture, APipeNamedAsTheColFileSeesNoClient) {
  PipeServer server(TestPipeName());
  ASSERT_TRUE(server.Listening());
  WriteDat(DatXml(CollectionXml(1, Win(kCol1Rel)) + CollectionXml(5, TestPipeName())));
  EXPECT_EQ(reg.Install("Tools", Win("Help\\Titles\\new.chm").c_str(), nullptr, nullptr,
                        nullptr, -1, 5, 1, 1),
            0);
  reg.Remove(nullptr, kToolsKey, -1, 1, 1);
  int nLevel = 0;
  char szKey[64] = "";
  EXPECT_EQ(reg.CheckCOL("Tools", kToolsKey, 5, &nLevel, szKey, sizeof szKey), 0);
  EXPECT_FALSE(server.SawClient());
  EXPECT_GE(Count("Collection 5 refused: its path \"" + TestPipeName() +
                  "\" begins with \"\\\\.\\\", which names a device or pipe"),
            1)
      << Transcript();
}

} // namespace

#endif
