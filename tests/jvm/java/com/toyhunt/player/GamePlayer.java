package com.toyhunt.player;

/** The player class the game's host bridge reads: the current host activity and the message entry. */
public final class GamePlayer {
  /** The host activity whose void methods the game calls by name; null while there is none. */
  public static Object currentActivity;

  /** Delivers a message to the game: the method on the active object of that name, next frame. */
  public static native void nativeSendMessage(String objectName, String method, String value);

  private GamePlayer() {}
}
