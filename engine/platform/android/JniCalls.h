/*
 * Wraps raw JNI so that a Java method can be looked up by name and signature and called in one
 * step. The call helpers go through Method() or StaticMethod(), and a null method id from either
 * makes them return null, zero or false. Such a value looks the same as a real result, so it means
 * nothing until ThrewWhile() has been asked; that call also clears the exception so that later
 * chains can run. Objects come back as local references: a LocalFrame around the chain frees them,
 * and Global() keeps one beyond it.
 */
#pragma once

#include <SDL_system.h>
#include <jni.h>

#include <cstdarg>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

// Small helpers for Java interop, shared by the Android forms of the platform layer. Every helper does
// nothing while a Java exception is pending, so a chain of calls stops at its first failure and one
// ThrewWhile() at its end reports it.
namespace engine::jni {

// A JNIEnv belongs to the thread that asked for it, so fetch it again on another thread instead of
// sharing the pointer.
inline JNIEnv* Env() {
    return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
}

// The local references made during one call, freed together when it ends.
class LocalFrame {
public:
    // Asks for room for at least 64 local references. An object made inside the frame dies with
    // it, so what is needed later must go through Global() or be copied into C++ data first.
    explicit LocalFrame(JNIEnv* env) : env_(env) { env_->PushLocalFrame(64); }
    // Null means that no reference is carried over to the outer frame. JNI permits this call while
    // an exception is pending, so a failed chain can still unwind.
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

inline std::string ToString(JNIEnv* env, jstring text) {
    if (!text || env->ExceptionCheck()) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return {};
    // The characters belong to the VM and are gone after the release, so they are copied first.
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

// A pending Java exception is logged with who was doing what, cleared, and reported as true.
inline bool ThrewWhile(JNIEnv* env, std::string_view who, std::string_view what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable error = env->ExceptionOccurred();
    // Cleared before the error is described, because JNI forbids looking up and calling methods
    // while an exception is pending, and ToString() would return nothing.
    env->ExceptionClear();
    jmethodID describe = env->GetMethodID(env->GetObjectClass(error), "toString", "()Ljava/lang/String;");
    std::string text =
        describe ? ToString(env, static_cast<jstring>(env->CallObjectMethod(error, describe))) : "";
    // toString() may itself throw; without this second clear the caller would go on with an
    // exception pending.
    env->ExceptionClear();
    Log::Error(std::string(who) + ": " + std::string(what) + " failed: " + text);
    return true;
}

inline jstring Str(JNIEnv* env, const std::string& text) {
    return env->ExceptionCheck() ? nullptr : env->NewStringUTF(text.c_str());
}

// The name takes the slash form, such as java/lang/String, unlike the dotted one of AppClass().
inline jclass Class(JNIEnv* env, const char* name) {
    return env->ExceptionCheck() ? nullptr : env->FindClass(name);
}

// The method of target's class, or null with an exception pending (a null target throws one).
inline jmethodID Method(JNIEnv* env, jobject target, const char* name, const char* signature) {
    if (env->ExceptionCheck()) return nullptr;
    if (!target) {
        // The method name becomes the exception's message, so a chain broken by a null object
        // shows where it broke: a null activity in AppClass() is logged as
        // java.lang.NullPointerException: getClassLoader.
        env->ThrowNew(env->FindClass("java/lang/NullPointerException"), name);
        return nullptr;
    }
    return env->GetMethodID(env->GetObjectClass(target), name, signature);
}

inline jmethodID StaticMethod(JNIEnv* env, jclass type, const char* name, const char* signature) {
    if (env->ExceptionCheck() || !type) return nullptr;
    return env->GetStaticMethodID(type, name, signature);
}

// The variadic arguments are not checked against the signature, so their C++ types must match it
// exactly. They are evaluated before the call: when a nested helper fails, its null is passed in,
// but the pending exception stops Method() before Java sees it.
inline jobject CallObject(JNIEnv* env, jobject target, const char* name, const char* signature, ...) {
    jmethodID method = Method(env, target, name, signature);
    if (!method) return nullptr;
    va_list args;
    va_start(args, signature);
    jobject result = env->CallObjectMethodV(target, method, args);
    va_end(args);
    return result;
}

inline void CallVoid(JNIEnv* env, jobject target, const char* name, const char* signature, ...) {
    jmethodID method = Method(env, target, name, signature);
    if (!method) return;
    va_list args;
    va_start(args, signature);
    env->CallVoidMethodV(target, method, args);
    va_end(args);
}

inline jint CallInt(JNIEnv* env, jobject target, const char* name, const char* signature, ...) {
    jmethodID method = Method(env, target, name, signature);
    if (!method) return 0;
    va_list args;
    va_start(args, signature);
    jint result = env->CallIntMethodV(target, method, args);
    va_end(args);
    return result;
}

inline bool CallBool(JNIEnv* env, jobject target, const char* name, const char* signature, ...) {
    jmethodID method = Method(env, target, name, signature);
    if (!method) return false;
    va_list args;
    va_start(args, signature);
    jboolean result = env->CallBooleanMethodV(target, method, args);
    va_end(args);
    return result == JNI_TRUE;
}

inline jobject CallStaticObject(JNIEnv* env, jclass type, const char* name, const char* signature, ...) {
    jmethodID method = StaticMethod(env, type, name, signature);
    if (!method) return nullptr;
    va_list args;
    va_start(args, signature);
    jobject result = env->CallStaticObjectMethodV(type, method, args);
    va_end(args);
    return result;
}

inline jint CallStaticInt(JNIEnv* env, jclass type, const char* name, const char* signature) {
    jmethodID method = StaticMethod(env, type, name, signature);
    return method ? env->CallStaticIntMethod(type, method) : 0;
}

inline void CallStaticVoidInt(JNIEnv* env, jclass type, const char* name, jint value) {
    if (jmethodID method = StaticMethod(env, type, name, "(I)V"))
        env->CallStaticVoidMethod(type, method, value);
}

inline jobject New(JNIEnv* env, const char* className, const char* signature, ...) {
    jclass type = Class(env, className);
    if (!type || env->ExceptionCheck()) return nullptr;
    // JNI names every constructor <init>, and its signature ends in V.
    jmethodID constructor = env->GetMethodID(type, "<init>", signature);
    if (!constructor) return nullptr;
    va_list args;
    va_start(args, signature);
    jobject result = env->NewObjectV(type, constructor, args);
    va_end(args);
    return result;
}

inline jobject StaticField(JNIEnv* env, const char* className, const char* name, const char* signature) {
    jclass type = Class(env, className);
    if (!type || env->ExceptionCheck()) return nullptr;
    jfieldID field = env->GetStaticFieldID(type, name, signature);
    return field ? env->GetStaticObjectField(type, field) : nullptr;
}

// A class the app ships (not one of the system's), through the activity's class loader.
inline jclass AppClass(JNIEnv* env, jobject activity, const char* dottedName) {
    // FindClass() on a natively attached thread sees only system classes, so the app's own are
    // loaded through the activity. A failure here needs no check, as Str() and the outer
    // CallObject() both stop on the pending exception.
    jobject loader = CallObject(env, activity, "getClassLoader", "()Ljava/lang/ClassLoader;");
    return static_cast<jclass>(
        CallObject(env, loader, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;", Str(env, dottedName)));
}

// The caller owns the new reference and must delete it with DeleteGlobalRef().
inline jobject Global(JNIEnv* env, jobject local) {
    return local && !env->ExceptionCheck() ? env->NewGlobalRef(local) : nullptr;
}

}  // namespace engine::jni
