package com.toyhunt.standin;

import com.toyhunt.player.GamePlayer;
import java.util.ArrayList;
import java.util.List;

/**
 * A desktop stand-in for the host activity: records every call, pays out each reward video from a
 * Java thread, and can send any message from a Java thread.
 */
public class StandInHost {
  private static final List<String> calls = new ArrayList<>();
  private static final List<Thread> answers = new ArrayList<>();

  public static synchronized void install() {
    GamePlayer.currentActivity = new StandInHost();
  }

  public static synchronized void uninstall() {
    GamePlayer.currentActivity = null;
  }

  /** Every call since the last clear, one per line: method, then its arguments after U+001F. */
  public static synchronized String takeCalls() {
    String all = String.join("\n", calls);
    calls.clear();
    return all;
  }

  /** Waits for every answer sent so far. */
  public static void awaitAnswers() throws InterruptedException {
    List<Thread> pending;
    synchronized (StandInHost.class) {
      pending = new ArrayList<>(answers);
      answers.clear();
    }
    for (Thread t : pending) t.join();
  }

  public static void sendFromThread(String objectName, String method, String value) {
    Thread t = new Thread(() -> GamePlayer.nativeSendMessage(objectName, method, value));
    synchronized (StandInHost.class) {
      answers.add(t);
    }
    t.start();
  }

  private static synchronized void record(String... parts) {
    calls.add(String.join("\u001f", parts));
  }

  public void ShowAD_JL() {
    record("ShowAD_JL");
    sendFromThread("ADSS", "RVCallBack", "");
  }

  public void ShowAD_YS() { record("ShowAD_YS"); }
  public void ShowAD_Panel() { record("ShowAD_Panel"); }
  public void StartGame() { record("StartGame"); }
  public void CleanPackageData() { record("CleanPackageData"); }
  public void GameExit() { record("GameExit"); }
  public void MoreGame() { record("MoreGame"); }
  public void Policy() { record("Policy"); }

  public void SetEmail(String o, String m, String v) { record("SetEmail", o, m, v); }
  public void SetGameName(String o, String m, String v) { record("SetGameName", o, m, v); }
  public void SetZhuXiao(String o, String m, String v) { record("SetZhuXiao", o, m, v); }
  public void SetMoreGame(String o, String m, String v) { record("SetMoreGame", o, m, v); }
  public void SetPolicy(String o, String m, String v) { record("SetPolicy", o, m, v); }
  public void SetUnityEvent(String o, String m, String v) { record("SetUnityEvent", o, m, v); }

  /** A host method that fails: the game must clear the exception and go on. */
  public void Broken() {
    record("Broken");
    throw new IllegalStateException("stand-in failure");
  }
}
