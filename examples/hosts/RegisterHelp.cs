// RegisterHelp.cs - registers a help title from .NET through shelverapi.dll
// (P/Invoke; the DLL of the process's architecture beside the program),
// checks it and removes it again.
//
//   RegisterHelp.exe "Widget SDK\Reference" C:\Widgets\widgets.chm C:\Widgets\widgets.chi
using System;
using System.Runtime.InteropServices;
using System.Text;

static class ShelverApi {
  const string Dll = "shelverapi.dll";

  [UnmanagedFunctionPointer(CallingConvention.StdCall, CharSet = CharSet.Unicode)]
  public delegate void Message(string line, IntPtr user);

  [DllImport(Dll, CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverSetMessageCallbackW(Message callback, IntPtr user);
  [DllImport(Dll, CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverInstallW(string contents, string chm, string chi, string key,
      string locationRef, int version, int collection, int backup, int rebuildIndex,
      int lockWaitMs, StringBuilder keyBuffer, int keySize, out int keyNeeded,
      out int collectionUsed);
  [DllImport(Dll, CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverCheckTitleW(string key, int collection, int lockWaitMs);
  [DllImport(Dll, CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverRemoveW(string contents, string key, int collection,
      int backup, int rebuildIndex, int lockWaitMs);
  [DllImport(Dll, CharSet = CharSet.Unicode, CallingConvention = CallingConvention.StdCall)]
  public static extern int ShelverGetLastFailureW(out int code, StringBuilder buffer, int size,
      out int needed);

  public static string LastFailure() {
    var reason = new StringBuilder(1024);
    ShelverGetLastFailureW(out int code, reason, reason.Capacity, out _);
    return $"code {code}: {reason}";
  }
}

static class Program {
  // Held in a field: the library calls it for as long as it is set.
  static readonly ShelverApi.Message OnMessage = (line, user) => Console.WriteLine("  | " + line);

  static int Main(string[] args) {
    string contents = args[0], chm = args[1], chi = args[2];
    ShelverApi.ShelverSetMessageCallbackW(OnMessage, IntPtr.Zero);
    var key = new StringBuilder(64);
    if (ShelverApi.ShelverInstallW(contents, chm, chi, null, null, -1, -1, 0, 0, 30000, key,
            key.Capacity, out _, out int collection) != 0) {
      Console.Error.WriteLine("install failed, " + ShelverApi.LastFailure());
      return 1;
    }
    Console.WriteLine($"registered {key} in collection {collection}");
    if (ShelverApi.ShelverCheckTitleW(key.ToString(), collection, -1) != 0 ||
        ShelverApi.ShelverRemoveW(contents, key.ToString(), collection, 0, 0, 30000) != 0) {
      Console.Error.WriteLine("check or remove failed, " + ShelverApi.LastFailure());
      return 1;
    }
    Console.WriteLine("removed");
    return 0;
  }
}
