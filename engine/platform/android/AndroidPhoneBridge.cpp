/*
 * Carries out the launcher's requests to Android by calling Java methods through JNI. Each public
 * method opens a LocalFrame, makes its calls in a row and turns a Java exception into a failed
 * result with Threw; objects needed beyond one call are held as global references. Reviews take
 * several steps: RequestReview starts a task, Poll watches it and reports through the callback,
 * and LaunchReview shows the result. reviewTask_ is the state they share, non-null exactly while a
 * request is running.
 */
#include "engine/platform/android/AndroidPhoneBridge.h"

#include <SDL_system.h>

#include <cstdarg>
#include <string_view>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/android/JniCalls.h"

namespace engine {
namespace {

using namespace jni;

bool Threw(JNIEnv* env, std::string_view what) {
    return ThrewWhile(env, "Phone bridge", what);
}

constexpr const char* kIntent = "android/content/Intent";
// FLAG_ACTIVITY_NEW_TASK | FLAG_ACTIVITY_CLEAR_TASK.
constexpr jint kNewClearedTask = 0x10008000;
constexpr jint kPermissionGranted = 0;
// The same code goes with each request, as the bridge does not match answers to requests;
// IsPermissionGranted tells the outcome.
constexpr jint kPermissionRequestCode = 1;
constexpr jint kIconFallbackSize = 192;

}  // namespace

AndroidPhoneBridge::AndroidPhoneBridge() {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
    // Local references do not outlast their frame, so the objects that later calls use are made
    // global.
    activity_ = Global(env, activity);
    packageManager_ =
        Global(env, CallObject(env, activity, "getPackageManager", "()Landroid/content/pm/PackageManager;"));
    Threw(env, "Taking the activity and its package manager");
}

AndroidPhoneBridge::~AndroidPhoneBridge() {
    JNIEnv* env = Env();
    // Each global reference the class holds must be in this list, or it leaks. A review still
    // running is dropped without its callback being called.
    for (jobject* global : {&activity_, &packageManager_, &reviewManager_, &reviewTask_, &reviewInfo_})
        Forget(env, *global);
}

void AndroidPhoneBridge::Forget(JNIEnv* env, jobject& global) {
    if (global) env->DeleteGlobalRef(global);
    // Nulling the member makes a second call harmless, and for reviewTask_ it also marks that no
    // request is running.
    global = nullptr;
}

bool AndroidPhoneBridge::StartActivity(JNIEnv* env, jobject intent, const char* what) {
    CallVoid(env, activity_, "startActivity", "(Landroid/content/Intent;)V", intent);
    // The callers build their intents without a check of their own, so most of them rely on this
    // one for those steps as well as for the start.
    return !Threw(env, what);
}

std::optional<std::vector<std::string>> AndroidPhoneBridge::QueryLauncherActivities() {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject intent = New(env, kIntent, "(Ljava/lang/String;)V", Str(env, "android.intent.action.MAIN"));
    // addCategory changes the intent itself and returns it, so the result is not needed.
    CallObject(env, intent, "addCategory", "(Ljava/lang/String;)Landroid/content/Intent;",
               Str(env, "android.intent.category.LAUNCHER"));
    jobject list = CallObject(env, packageManager_, "queryIntentActivities",
                              "(Landroid/content/Intent;I)Ljava/util/List;", intent, jint{0});
    jint count = CallInt(env, list, "size", "()I");
    std::vector<std::string> packages;
    // The loop ends early on a pending exception, which the check after it turns into no list at
    // all.
    for (jint i = 0; i < count && !env->ExceptionCheck(); ++i) {
        // A frame for each item keeps a long list of apps from piling up local references.
        LocalFrame item(env);
        jobject resolveInfo = CallObject(env, list, "get", "(I)Ljava/lang/Object;", i);
        // A null without an exception also ends the loop, but then the packages gathered so far
        // are returned.
        if (env->ExceptionCheck() || !resolveInfo) break;
        // activityInfo and packageName are public Java fields without getters, so they are read
        // through field IDs.
        jfieldID activityField = env->GetFieldID(env->GetObjectClass(resolveInfo), "activityInfo",
                                                 "Landroid/content/pm/ActivityInfo;");
        jobject activityInfo = activityField ? env->GetObjectField(resolveInfo, activityField) : nullptr;
        if (env->ExceptionCheck() || !activityInfo) break;
        jfieldID nameField =
            env->GetFieldID(env->GetObjectClass(activityInfo), "packageName", "Ljava/lang/String;");
        if (!nameField) break;
        // The list has one entry per activity, so a package with two launcher activities appears
        // twice.
        packages.push_back(ToString(env, static_cast<jstring>(env->GetObjectField(activityInfo, nameField))));
    }
    if (Threw(env, "Listing the launcher activities")) return std::nullopt;
    return packages;
}

std::optional<std::string> AndroidPhoneBridge::GetApplicationLabel(const std::string& package) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject info =
        CallObject(env, packageManager_, "getApplicationInfo",
                   "(Ljava/lang/String;I)Landroid/content/pm/ApplicationInfo;", Str(env, package), jint{0});
    jobject label = CallObject(env, packageManager_, "getApplicationLabel",
                               "(Landroid/content/pm/ApplicationInfo;)Ljava/lang/CharSequence;", info);
    // The label is a CharSequence and may be styled text, so toString makes it a String before the
    // cast.
    std::string text =
        ToString(env, static_cast<jstring>(CallObject(env, label, "toString", "()Ljava/lang/String;")));
    if (Threw(env, "Reading the label of " + package)) return std::nullopt;
    return text;
}

// The icon drawable is drawn into a bitmap of its own size and compressed to PNG.
std::optional<std::string> AndroidPhoneBridge::GetIcon(const std::string& package) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject drawable =
        CallObject(env, packageManager_, "getApplicationIcon",
                   "(Ljava/lang/String;)Landroid/graphics/drawable/Drawable;", Str(env, package));
    jint width = CallInt(env, drawable, "getIntrinsicWidth", "()I");
    jint height = CallInt(env, drawable, "getIntrinsicHeight", "()I");
    // A drawable without a size of its own, such as a plain colour, reports -1. If either side is
    // missing both are replaced, so 48 by -1 becomes 192 by 192.
    if (width <= 0 || height <= 0) width = height = kIconFallbackSize;
    jobject config =
        StaticField(env, "android/graphics/Bitmap$Config", "ARGB_8888", "Landroid/graphics/Bitmap$Config;");
    jobject bitmap = CallStaticObject(env, Class(env, "android/graphics/Bitmap"), "createBitmap",
                                      "(IILandroid/graphics/Bitmap$Config;)Landroid/graphics/Bitmap;", width,
                                      height, config);
    jobject canvas = New(env, "android/graphics/Canvas", "(Landroid/graphics/Bitmap;)V", bitmap);
    // The bounds must be set before drawing, as a drawable fills its bounds and they start out
    // empty.
    CallVoid(env, drawable, "setBounds", "(IIII)V", jint{0}, jint{0}, width, height);
    CallVoid(env, drawable, "draw", "(Landroid/graphics/Canvas;)V", canvas);
    jobject stream = New(env, "java/io/ByteArrayOutputStream", "()V");
    jobject png = StaticField(env, "android/graphics/Bitmap$CompressFormat", "PNG",
                              "Landroid/graphics/Bitmap$CompressFormat;");
    // PNG is lossless and ignores the quality of 100, but the method requires one.
    CallBool(env, bitmap, "compress", "(Landroid/graphics/Bitmap$CompressFormat;ILjava/io/OutputStream;)Z",
             png, jint{100}, stream);
    auto bytes = static_cast<jbyteArray>(CallObject(env, stream, "toByteArray", "()[B"));
    std::string icon;
    // The array may be read only when no exception is pending; otherwise the icon stays empty and
    // the check below reports the failure.
    if (bytes && !env->ExceptionCheck()) {
        icon.resize(static_cast<size_t>(env->GetArrayLength(bytes)));
        env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(icon.size()),
                                reinterpret_cast<jbyte*>(icon.data()));
    }
    if (Threw(env, "Drawing the icon of " + package)) return std::nullopt;
    return icon;
}

PhoneBridge::LaunchStatus AndroidPhoneBridge::StartPackage(const std::string& package) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject intent = CallObject(env, packageManager_, "getLaunchIntentForPackage",
                                "(Ljava/lang/String;)Landroid/content/Intent;", Str(env, package));
    // Checking here, before the start, is what tells QueryFailed apart from NotStarted.
    if (Threw(env, "Asking for the launch intent of " + package)) return LaunchStatus::QueryFailed;
    // An uninstalled package gives no intent, and starting none fails.
    return StartActivity(env, intent, ("Starting " + package).c_str()) ? LaunchStatus::Started
                                                                       : LaunchStatus::NotStarted;
}

bool AndroidPhoneBridge::StartMainSelector(const std::string& category) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // The category names a kind of app, for example android.intent.category.APP_BROWSER, and
    // Android finds the app that serves it.
    jobject intent = CallStaticObject(env, Class(env, kIntent), "makeMainSelectorActivity",
                                      "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;",
                                      Str(env, "android.intent.action.MAIN"), Str(env, category));
    return StartActivity(env, intent, ("Starting the selector of " + category).c_str());
}

bool AndroidPhoneBridge::StartIntentAction(const std::string& action) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject intent = New(env, kIntent, "(Ljava/lang/String;)V", Str(env, action));
    return StartActivity(env, intent, ("Starting " + action).c_str());
}

bool AndroidPhoneBridge::OpenLink(const std::string& url) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject uri = CallStaticObject(env, Class(env, "android/net/Uri"), "parse",
                                   "(Ljava/lang/String;)Landroid/net/Uri;", Str(env, url));
    jobject intent = New(env, kIntent, "(Ljava/lang/String;Landroid/net/Uri;)V",
                         Str(env, "android.intent.action.VIEW"), uri);
    return StartActivity(env, intent, ("Opening " + url).c_str());
}

std::optional<bool> AndroidPhoneBridge::IsPermissionGranted(const std::string& permission) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jint state =
        CallInt(env, activity_, "checkSelfPermission", "(Ljava/lang/String;)I", Str(env, permission));
    // No value means the question failed, which differs from a permission that is not granted.
    if (Threw(env, "Checking " + permission)) return std::nullopt;
    return state == kPermissionGranted;
}

bool AndroidPhoneBridge::RequestPermission(const std::string& permission) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jclass stringClass = Class(env, "java/lang/String");
    jobjectArray permissions =
        env->ExceptionCheck() ? nullptr : env->NewObjectArray(1, stringClass, Str(env, permission));
    CallVoid(env, activity_, "requestPermissions", "([Ljava/lang/String;I)V", permissions,
             kPermissionRequestCode);
    // True means only that the request was made. The user answers later, so the permission has to
    // be checked again.
    return !Threw(env, "Asking for " + permission);
}

bool AndroidPhoneBridge::Quit() {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // finish asks Android to close the activity and returns before that has happened.
    CallVoid(env, activity_, "finish", "()V");
    return !Threw(env, "Finishing the activity");
}

bool AndroidPhoneBridge::Restart(const std::string& ownPackage) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject intent = CallObject(env, packageManager_, "getLaunchIntentForPackage",
                                "(Ljava/lang/String;)Landroid/content/Intent;", Str(env, ownPackage));
    // Clearing the task makes the new start begin afresh instead of bringing the old activity
    // back.
    CallObject(env, intent, "setFlags", "(I)Landroid/content/Intent;", kNewClearedTask);
    // The new start is handed to Android while this process still lives, so it has to come before
    // the finish and the kill.
    CallVoid(env, activity_, "startActivity", "(Landroid/content/Intent;)V", intent);
    CallVoid(env, activity_, "finish", "()V");
    jclass process = Class(env, "android/os/Process");
    jint pid = CallStaticInt(env, process, "myPid", "()I");
    // The check stands before the kill so that, if a step failed, the process is not ended with
    // nothing to follow it.
    if (Threw(env, "Restarting " + ownPackage)) return false;
    CallStaticVoidInt(env, process, "killProcess", pid);
    return !Threw(env, "Ending the process");
}

bool AndroidPhoneBridge::RequestReview(std::function<void(bool)> completed) {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // One request runs at a time. Whenever this method returns false, the callback it was given is
    // not called.
    if (reviewTask_) {
        Log::Error("Phone bridge: a review request is already running");
        return false;
    }
    if (!reviewManager_) {
        // The review library is part of the app, not of Android, so its class is looked up through
        // the activity and by its dotted name. The manager is made on first use and then kept.
        jclass factory = AppClass(env, activity_, "com.google.android.play.core.review.ReviewManagerFactory");
        reviewManager_ =
            Global(env, CallStaticObject(env, factory, "create",
                                         "(Landroid/content/Context;)Lcom/google/android/play/core/"
                                         "review/ReviewManager;",
                                         activity_));
    }
    jobject task =
        CallObject(env, reviewManager_, "requestReviewFlow", "()Lcom/google/android/gms/tasks/Task;");
    reviewTask_ = Global(env, task);
    if (Threw(env, "Asking for a review")) {
        // The member is cleared on failure, or the next request would be refused as already
        // running.
        Forget(env, reviewTask_);
        return false;
    }
    // The callback is stored only once the request is under way, so Poll never sees one without a
    // task.
    reviewCompleted_ = std::move(completed);
    return true;
}

void AndroidPhoneBridge::Poll() {
    if (!reviewTask_) return;
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // If asking throws, the task is kept and the next Poll asks again.
    if (!CallBool(env, reviewTask_, "isComplete", "()Z")) {
        Threw(env, "Following the review request");
        return;
    }
    // Success is asked for first because getResult throws on a failed task.
    bool ok = CallBool(env, reviewTask_, "isSuccessful", "()Z");
    if (ok) {
        // The info of an earlier review is released before its member is overwritten, or its
        // global reference would leak.
        Forget(env, reviewInfo_);
        reviewInfo_ = Global(env, CallObject(env, reviewTask_, "getResult", "()Ljava/lang/Object;"));
    }
    // Fetching the result can still throw after a successful task, and the callback then gets
    // false.
    if (Threw(env, "Reading the review request")) ok = false;
    // The task is forgotten and the callback moved out before it is called, so the callback may
    // itself start a new request without being refused or having its new callback overwritten.
    Forget(env, reviewTask_);
    if (auto completed = std::exchange(reviewCompleted_, nullptr)) completed(ok);
}

bool AndroidPhoneBridge::LaunchReview() {
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // This needs the reviewInfo_ that Poll stores, so it belongs after a callback with true. The
    // returned task is not followed: true means the flow was launched, not that a review was
    // written.
    CallObject(
        env, reviewManager_, "launchReviewFlow",
        "(Landroid/app/Activity;Lcom/google/android/play/core/review/ReviewInfo;)Lcom/google/android/gms/"
        "tasks/Task;",
        activity_, reviewInfo_);
    return !Threw(env, "Showing the review");
}

}  // namespace engine
