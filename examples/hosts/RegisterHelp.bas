Attribute VB_Name = "RegisterHelp"
' RegisterHelp.bas - registers a help title from Visual Basic 6 through the
' x86 shelverapi.dll (beside the program or on the PATH). VB6 passes a
' ByVal String to a Declare as an ANSI text, so the A forms fit it; the
' messages go to a log file, which VB6 needs no callback for.
Option Explicit

Private Declare Function ShelverSetLogFileA Lib "shelverapi.dll" ( _
    ByVal LogPath As String) As Long
Private Declare Function ShelverInstallA Lib "shelverapi.dll" ( _
    ByVal Contents As String, ByVal ChmFile As String, ByVal ChiFile As String, _
    ByVal UniqueKey As String, ByVal LocationRef As String, ByVal Version As Long, _
    ByVal Collection As Long, ByVal Backup As Long, ByVal RebuildIndex As Long, _
    ByVal LockWaitMs As Long, ByVal KeyBuffer As String, ByVal KeySize As Long, _
    ByRef KeyNeeded As Long, ByRef CollectionUsed As Long) As Long
Private Declare Function ShelverRemoveA Lib "shelverapi.dll" ( _
    ByVal Contents As String, ByVal UniqueKey As String, ByVal Collection As Long, _
    ByVal Backup As Long, ByVal RebuildIndex As Long, ByVal LockWaitMs As Long) As Long
Private Declare Function ShelverGetLastFailureA Lib "shelverapi.dll" ( _
    ByRef Code As Long, ByVal Buffer As String, ByVal Size As Long, _
    ByRef Needed As Long) As Long

Private Function LastFailure() As String
    Dim Code As Long, Needed As Long, Reason As String
    Reason = String$(1024, vbNullChar)
    ShelverGetLastFailureA Code, Reason, 1024, Needed
    LastFailure = "code " & Code & ": " & Left$(Reason, InStr(Reason, vbNullChar) - 1)
End Function

' Answers the key the title was registered with, or "" after a message.
Public Function RegisterWidgetHelp(ByVal HelpFolder As String) As String
    Dim Key As String, Needed As Long, Collection As Long
    ShelverSetLogFileA App.Path & "\help-register.log"
    Key = String$(64, vbNullChar)
    If ShelverInstallA("Widget SDK\Reference", HelpFolder & "\widgets.chm", _
            HelpFolder & "\widgets.chi", vbNullString, vbNullString, -1, -1, 0, 0, _
            30000, Key, 64, Needed, Collection) <> 0 Then
        MsgBox "The help could not be registered: " & LastFailure(), vbExclamation
        Exit Function
    End If
    RegisterWidgetHelp = Left$(Key, Needed - 1)
End Function

Public Sub RemoveWidgetHelp(ByVal Key As String)
    If ShelverRemoveA("Widget SDK\Reference", Key, -1, 0, 0, 30000) <> 0 Then
        MsgBox "The help could not be removed: " & LastFailure(), vbExclamation
    End If
End Sub
