// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#pragma once

// The shared records that API replies and room messages become. Fields carry the JSON keys' names; JSON "id"
// becomes `_id` (`user_id` in UserModel). Ids, flags and counts are texts whatever the server sends.

#include "core/models/JsonModel.h"

struct CompanyModel {
    QString title;
    QString uas_company_id;
    QString logo;
    QString url;
    QString company_path;
    QString login_company_home;

    VLM_JSON_MODEL(CompanyModel, VLM_FIELD(title), VLM_FIELD(uas_company_id), VLM_FIELD(logo), VLM_FIELD(url),
                   VLM_FIELD(company_path), VLM_FIELD(login_company_home))
};

struct UserModel {
    QString user_id;
    QString avatar;
    QString email;
    QString mobile;
    QString nickname;
    QString realname;
    QString gender;
    QString birthday;
    QString wechat;
    QString address;
    QString language;
    QString status;
    QString username;
    QString score;
    QString introduce;
    QString disease_insterest;
    QString sharetoken;
    QString openid;
    QString unionid;
    QString hospital_id;
    QString hospital_name;
    QString totalscore;
    QString availablescore;
    QString auth_level;
    QString province_id;
    QString city_id;
    QString province_name;
    QString city_name;
    QString role_id;
    CompanyModel company;

    VLM_JSON_MODEL(UserModel, VLM_REQUIRED_KEY(user_id, "id"), VLM_FIELD(avatar), VLM_FIELD(email), VLM_FIELD(mobile),
                   VLM_FIELD(nickname), VLM_FIELD(realname), VLM_FIELD(gender), VLM_FIELD(birthday), VLM_FIELD(wechat),
                   VLM_FIELD(address), VLM_FIELD(language), VLM_FIELD(status), VLM_FIELD(username), VLM_FIELD(score),
                   VLM_FIELD(introduce), VLM_FIELD(disease_insterest), VLM_FIELD(sharetoken), VLM_FIELD(openid),
                   VLM_FIELD(unionid), VLM_FIELD(hospital_id), VLM_FIELD(hospital_name), VLM_FIELD(totalscore),
                   VLM_FIELD(availablescore), VLM_FIELD(auth_level), VLM_FIELD(province_id), VLM_FIELD(city_id),
                   VLM_FIELD(province_name), VLM_FIELD(city_name), VLM_FIELD(role_id), VLM_FIELD(company))
};

// The live itself, the `video` of a live detail.
struct LiveModel {
    QString _id;
    QString title;
    QString introduction;
    QString banner_url;
    QString zs_domain;
    QString zs_web_castid;
    QString zs_watch_password;
    QString start_time;
    QString end_time;
    QString img_thumb;
    QString has_survey;
    QString isspecial;
    QString isbarrages;
    QString introduction_url;
    QString livevprinciples_url;
    QString share_url;
    QString live_status;
    QString preheatlive;
    QString access_type;
    QString pushlivetype;
    QString interactive_line_type;
    QString room_id;
    QString bypassline;
    QString slide;
    QString channels;
    QString interaclive_record;
    QString merge_slide;
    QString is_show_gift;
    QString checkinfo;
    QString record_file;
    QString unzip_url;
    QString watermark_url;
    QString is_use_watermark;

    VLM_JSON_MODEL(LiveModel, VLM_REQUIRED_KEY(_id, "id"), VLM_FIELD(title), VLM_FIELD(introduction),
                   VLM_FIELD(banner_url), VLM_FIELD(zs_domain), VLM_FIELD(zs_web_castid), VLM_FIELD(zs_watch_password),
                   VLM_FIELD(start_time), VLM_FIELD(end_time), VLM_FIELD(img_thumb), VLM_FIELD(has_survey),
                   VLM_FIELD(isspecial), VLM_FIELD(isbarrages), VLM_FIELD(introduction_url),
                   VLM_FIELD(livevprinciples_url), VLM_FIELD(share_url), VLM_FIELD(live_status), VLM_FIELD(preheatlive),
                   VLM_FIELD(access_type), VLM_FIELD(pushlivetype), VLM_FIELD(interactive_line_type),
                   VLM_FIELD(room_id), VLM_FIELD(bypassline), VLM_FIELD(slide), VLM_FIELD(channels),
                   VLM_FIELD(interaclive_record), VLM_FIELD(merge_slide), VLM_FIELD(is_show_gift), VLM_FIELD(checkinfo),
                   VLM_FIELD(record_file), VLM_FIELD(unzip_url), VLM_FIELD(watermark_url), VLM_FIELD(is_use_watermark))
};

// The live's setup switches; a switch is on when its text is "1".
struct SetUpViewModel {
    QString is_allow_app;
    QString is_show_comment;
    QString is_show_reward;
    QString is_allow_thumbs_up;
    QString is_show_recommend;
    QString web_header;
    QString layout_mode;
    QString wechat_return;
    QString wechat_url;
    QString is_show_online_list;
    QString is_show_qrcode;
    QString qrcode_url;
    QString test_live_url;
    QString is_allow_review;
    QString is_allow_upload;
    QString is_pre_start;
    QString is_desktop_share;
    QString is_video_share;
    QString is_trtc;

    [[nodiscard]] bool usesCloudPath() const { return is_trtc == QLatin1String("1"); }

    VLM_JSON_MODEL(SetUpViewModel, VLM_FIELD(is_allow_app), VLM_FIELD(is_show_comment), VLM_FIELD(is_show_reward),
                   VLM_FIELD(is_allow_thumbs_up), VLM_FIELD(is_show_recommend), VLM_FIELD(web_header),
                   VLM_FIELD(layout_mode), VLM_FIELD(wechat_return), VLM_FIELD(wechat_url),
                   VLM_FIELD(is_show_online_list), VLM_FIELD(is_show_qrcode), VLM_FIELD(qrcode_url),
                   VLM_FIELD(test_live_url), VLM_FIELD(is_allow_review), VLM_FIELD(is_allow_upload),
                   VLM_FIELD(is_pre_start), VLM_FIELD(is_desktop_share), VLM_FIELD(is_video_share), VLM_FIELD(is_trtc))
};

// One host, compere or speaker of a live.
struct LecturerModel {
    QString _id;
    QString uasid;
    QString nickname;
    QString username;
    QString joptitle;
    QString introduce;
    QString status;
    QString created_at;
    QString updated_at;
    QString header_img;
    QString header_img_thum;
    QString header_img_small;
    QString avatar;
    QString isSelected;

    VLM_JSON_MODEL(LecturerModel, VLM_FIELD_KEY(_id, "id"), VLM_FIELD(uasid), VLM_FIELD(nickname), VLM_FIELD(username),
                   VLM_FIELD(joptitle), VLM_FIELD(introduce), VLM_FIELD(status), VLM_FIELD(created_at),
                   VLM_FIELD(updated_at), VLM_FIELD(header_img), VLM_FIELD(header_img_thum),
                   VLM_FIELD(header_img_small), VLM_FIELD(avatar), VLM_FIELD(isSelected))
};

struct TopicTargetModel {
    QString _id;
    QString type;
    QString img;
    QString title;
    QString desc;
    QString detail_url;

    VLM_JSON_MODEL(TopicTargetModel, VLM_REQUIRED_KEY(_id, "id"), VLM_REQUIRED(type), VLM_REQUIRED(img),
                   VLM_REQUIRED(title), VLM_REQUIRED(desc), VLM_REQUIRED(detail_url))
};

struct TopicModel {
    QString _id;
    QString title;
    QString topic_id;
    QString miaoshu;
    QString topicimg;
    QList<TopicTargetModel> target;
    QString type;

    VLM_JSON_MODEL(TopicModel, VLM_FIELD_KEY(_id, "id"), VLM_REQUIRED(title), VLM_FIELD(topic_id), VLM_FIELD(miaoshu),
                   VLM_FIELD(topicimg), VLM_FIELD(target), VLM_FIELD(type))
};

struct RecordVideoInfoModel {
    QString zip_url;
    QString unzip_url;
    QString record_file;
    QJsonObject lvb_record;

    VLM_JSON_MODEL(RecordVideoInfoModel, VLM_FIELD(zip_url), VLM_FIELD(unzip_url), VLM_FIELD(record_file),
                   VLM_FIELD(lvb_record))
};

struct LiveFileModel {
    QString _id;
    QString name;
    QString type;
    QString originpath;
    QString orderNumber;

    VLM_JSON_MODEL(LiveFileModel, VLM_REQUIRED_KEY(_id, "id"), VLM_FIELD(name), VLM_FIELD(type), VLM_FIELD(originpath),
                   VLM_FIELD(orderNumber))
};

struct LuboTableCellBaseModel {
    QString cell_type;
    QString cell_text;
};

struct LiveSpecialModel : LuboTableCellBaseModel {
    QString _id;
    QString title;
    QString start_time;
    QString img_small;
    QString access_type;
    int is_selected = 0;

    VLM_JSON_MODEL(LiveSpecialModel, VLM_FIELD(cell_type), VLM_FIELD(cell_text), VLM_REQUIRED_KEY(_id, "id"),
                   VLM_REQUIRED(title), VLM_REQUIRED(start_time), VLM_REQUIRED(img_small), VLM_FIELD(access_type),
                   VLM_FIELD(is_selected))
};

struct LiveQualityModel {
    QString hd;
    QString sd;
    QString ft;
    QString streamrule;

    VLM_JSON_MODEL(LiveQualityModel, VLM_FIELD(hd), VLM_FIELD(sd), VLM_FIELD(ft), VLM_FIELD(streamrule))
};

struct PlayVideoTypeModel {
    QList<LiveQualityModel> m360;
    QList<LiveQualityModel> m3d;
    QList<LiveQualityModel> m2d;

    VLM_JSON_MODEL(PlayVideoTypeModel, VLM_FIELD_KEY(m360, "360"), VLM_FIELD_KEY(m3d, "3d"), VLM_FIELD_KEY(m2d, "2d"))
};

struct LiveLineModel {
    PlayVideoTypeModel playrtmpurls;
    PlayVideoTypeModel playhlsurls;
    PlayVideoTypeModel playflvurls;

    VLM_JSON_MODEL(LiveLineModel, VLM_FIELD(playrtmpurls), VLM_FIELD(playhlsurls), VLM_FIELD(playflvurls))
};

// The detail of a live: held as the session's liveInfo while its window is open.
struct LiveDetailModel {
    LiveModel video;
    SetUpViewModel setupview;
    QList<LecturerModel> speak;
    QString video_sign;
    TopicModel topic;
    QList<LiveSpecialModel> special_live;
    QList<LiveSpecialModel> tag_live;
    RecordVideoInfoModel record_video_info;
    LiveLineModel liveline;
    QList<LiveFileModel> file;
    QList<LecturerModel> zhuchiren;
    QList<LecturerModel> zhubo;

    VLM_JSON_MODEL(LiveDetailModel, VLM_REQUIRED(video), VLM_FIELD(setupview), VLM_FIELD(speak),
                   VLM_REQUIRED(video_sign), VLM_FIELD(topic), VLM_FIELD(special_live), VLM_FIELD(tag_live),
                   VLM_FIELD(record_video_info), VLM_FIELD(liveline), VLM_FIELD(file), VLM_FIELD(zhuchiren),
                   VLM_FIELD(zhubo))
};

// CDN signing data. Made by the post-login steps, never mapped from a reply.
struct CDNModel {
    QString cdn_url;
    QString cdn_key;
    QString cdn_time;
    QString err_msg;
};

// One member of a live room. Stage states of interactStatus: 1 idle, 2 hand raised, 3 on stage, 4 invited.
struct VLMOnlineUserModel {
    enum InteractStatus { Idle = 1, HandRaised = 2, OnStage = 3, Invited = 4 };

    QString mic_name;
    QString cam_name;
    QString uasid;
    QString avatar;
    QString nickname;
    QString is_admin;
    QString is_online;
    QString platform;
    int interactStatus = Idle;
    int is_speaker = 0;
    int disabledMic = 0;
    int disabledCamera = 0;
    int isSpeaking = 0;

    VLM_JSON_MODEL(VLMOnlineUserModel, VLM_FIELD(mic_name), VLM_FIELD(cam_name), VLM_FIELD(uasid), VLM_FIELD(avatar),
                   VLM_FIELD(nickname), VLM_FIELD(is_admin), VLM_FIELD(is_online), VLM_FIELD(platform),
                   VLM_FIELD(interactStatus), VLM_FIELD(is_speaker), VLM_FIELD(disabledMic), VLM_FIELD(disabledCamera),
                   VLM_FIELD(isSpeaking))
};
