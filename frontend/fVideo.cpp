/*
 * Encodes a run of RGB pictures into an .mp4 or .webm file through the FFmpeg libraries. Open
 * checks the request, picks an encoder and starts a hidden temporary file; AddFrame scales and
 * encodes one picture at a time; Finish flushes the encoder, closes the file and renames it to the
 * name asked for. The target name is therefore not touched until the video is complete. A failure
 * while a video is being written discards it together with its temporary file, and later calls
 * report that none is open until Open succeeds again.
 */
#include "frontend/fVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// The character goes in as unsigned char because tolower is undefined for negative values, which
// bytes of non-ASCII names can be where char is signed.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The length is compared first: for a text shorter than the ending, the unsigned subtraction would
// wrap around.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// Returns an empty string for a usable size, otherwise the reason as a phrase that Open puts
// behind the file name.
std::string VideoSizeProblem(int width, int height)
{
    if (width < 16 || height < 16 || width > 8192 || height > 8192)
        return "a video's width and height must each be from 16 to 8192, not " + std::to_string(width) + "x"
            + std::to_string(height);
    // The encoder gets YUV 4:2:0 pictures, whose colour planes have half the width and half the
    // height. So 640x480 passes and 641x480 is refused.
    if (width % 2 != 0 || height % 2 != 0)
        return "a video's width and height must be even, not " + std::to_string(width) + "x" + std::to_string(height);
    return {};
}

// Judges by the ending alone and ignores case: "Run.MP4" passes, whether or not such a file
// exists.
bool IsVideoFileName(const std::string& path)
{
    const std::string lower = Lower(path);
    return EndsWith(lower, ".mp4") || EndsWith(lower, ".webm");
}

// Owns the FFmpeg objects of one video. Members may still be null when it is destroyed, as after
// an Open that failed halfway; the free functions used accept that. Stream is not freed by itself
// because it belongs to Format.
struct TVideoWriter::TState {
    AVFormatContext* Format = nullptr;
    AVCodecContext* Codec = nullptr;
    AVStream* Stream = nullptr;
    AVFrame* Frame = nullptr;
    AVPacket* Packet = nullptr;
    SwsContext* Scaler = nullptr;
    int SourceWidth = 0;
    int SourceHeight = 0;
    bool HeaderWritten = false;

    ~TState()
    {
        sws_freeContext(Scaler);
        av_packet_free(&Packet);
        av_frame_free(&Frame);
        avcodec_free_context(&Codec);
        if (Format) {
            if (Format->pb)
                avio_closep(&Format->pb);
            avformat_free_context(Format);
        }
    }

    /// Sends frame (null: the end) and writes every packet the encoder gives back.
    int Drain(AVFrame* frame)
    {
        int result = avcodec_send_frame(Codec, frame);
        if (result < 0)
            return result;
        for (;;) {
            result = avcodec_receive_packet(Codec, Packet);
            // Neither code is an error: the first means the encoder wants another frame before it
            // gives more, the second that it is empty after the closing null frame. A frame may
            // thus yield no packet at all, or several.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return 0;
            if (result < 0)
                return result;
            // The encoder counts time in frames, while the muxer may have chosen a finer unit when
            // the header was written. At 25 frames a second, time 50 is 2 seconds; in a stream
            // counted in milliseconds it becomes 2000.
            av_packet_rescale_ts(Packet, Codec->time_base, Stream->time_base);
            Packet->stream_index = Stream->index;
            result = av_interleaved_write_frame(Format, Packet);
            if (result < 0)
                return result;
        }
    }
};

// Constructor and destructor are defined here because TState is complete only in this file, and
// deleting it needs the full type.
TVideoWriter::TVideoWriter() = default;

TVideoWriter::~TVideoWriter()
{
    Abandon();
}

bool TVideoWriter::IsOpen() const
{
    return State != nullptr;
}

void TVideoWriter::Abandon()
{
    if (!State)
        return;
    // Destroying the state closes the file, which is then deleted. A failed removal is ignored, as
    // there is no caller to tell.
    State.reset();
    std::error_code ignored;
    std::filesystem::remove(TemporaryPath, ignored);
}

bool TVideoWriter::Open(const std::string& path, int width, int height, int fps, std::string& error)
{
    // Opening while another video is being written gives that one up. This must come before the
    // paths change, since Abandon deletes whatever TemporaryPath names.
    Abandon();
    // The libraries' own chatter (encoder statistics, warnings) stays out of the program's
    // output; every failure comes back here and is said once, by the caller.
    av_log_set_level(AV_LOG_QUIET);
    Frames = 0;
    FramesPerSecond = fps;
    Path = path;
    const bool webm = EndsWith(Lower(path), ".webm");
    if (!IsVideoFileName(path)) {
        error = "cannot write the video " + path + ": its name must end in .mp4 or .webm";
        return false;
    }
    if (const std::string problem = VideoSizeProblem(width, height); !problem.empty()) {
        error = "cannot write the video " + path + ": " + problem;
        return false;
    }
    if (fps < 1 || fps > 240) {
        error = "cannot write the video " + path + ": the frame rate must be from 1 to 240";
        return false;
    }

    // The preferred encoder, else one every FFmpeg build has.
    const AVCodec* codec = nullptr;
    // Listed in order of preference. Both arrays must keep the same length, or the conditional in
    // the loop turns them into plain pointers, which a range-for cannot walk.
    const char* const webmEncoders[] = {"libvpx-vp9", "libvpx"};
    const char* const mp4Encoders[] = {"libx264", "mpeg4"};
    for (const char* name : webm ? webmEncoders : mp4Encoders) {
        codec = avcodec_find_encoder_by_name(name);
        if (codec)
            break;
    }
    if (!codec) {
        error = std::string("cannot write the video ") + path + ": FFmpeg has no " + (webm ? "VP9 or VP8" : "H.264 or MPEG-4")
            + " encoder here";
        return false;
    }
    Encoder = codec->name;

    // A hidden name beside the file, so that the rename stays inside one file system.
    const std::filesystem::path target(path);
    // For "out/run.mp4" and process 4711 this gives "out/.run.mp4.partial-4711". The process
    // number keeps two programs writing the same video apart.
    TemporaryPath = (target.parent_path() / ("." + target.filename().string() + ".partial-" + std::to_string(getpid())))
                        .string();

    // Held in a local until the output file is open, so each early return below frees what has
    // been made so far and IsOpen stays false.
    auto state = std::make_unique<TState>();
    // The container is named outright because the temporary name's ending would tell FFmpeg
    // nothing.
    int result = avformat_alloc_output_context2(&state->Format, nullptr, webm ? "webm" : "mp4", TemporaryPath.c_str());
    if (result < 0 || !state->Format) {
        error = "cannot write the video " + path + ": " + AvError(result);
        return false;
    }
    state->Codec = avcodec_alloc_context3(codec);
    state->Frame = av_frame_alloc();
    state->Packet = av_packet_alloc();
    if (!state->Codec || !state->Frame || !state->Packet) {
        error = "cannot write the video " + path + ": out of memory";
        return false;
    }
    AVCodecContext& c = *state->Codec;
    c.width = width;
    c.height = height;
    // One tick is one frame, so a frame's number can serve directly as its time stamp.
    c.time_base = AVRational{1, fps};
    c.framerate = AVRational{fps, 1};
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame comes at least every two seconds, for example every 60 frames at 30 a second,
    // which bounds how far a player must decode when it seeks.
    c.gop_size = fps * 2;
    // Without reordered frames the file needs no edit list, and players that ignore one (ffprobe
    // among them, counting) see every frame, the last one included.
    c.max_b_frames = 0;
    // Some containers, MP4 among them, keep the codec's setup data in their header instead of in
    // the packets. The encoder must know this before it is opened.
    if (state->Format->oformat->flags & AVFMT_GLOBALHEADER)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Fast settings: the pictures come from a renderer that is the slow part already.
    if (Encoder == "libx264") {
        av_opt_set(c.priv_data, "preset", "veryfast", 0);
        av_opt_set(c.priv_data, "crf", "20", 0);
    } else if (Encoder == "libvpx-vp9" || Encoder == "libvpx") {
        av_opt_set(c.priv_data, "deadline", "realtime", 0);
        av_opt_set(c.priv_data, "cpu-used", "8", 0);
        av_opt_set(c.priv_data, "crf", "32", 0);
        c.bit_rate = 0;
        if (Encoder == "libvpx")
            c.bit_rate = int64_t(width) * height * fps / 8;
    } else {
        // Widened to 64 bits first: 8192x8192 at 240 frames is about 16 billion, too much for an
        // int. At 640x480 and 30 frames this gives 2304000 bits a second.
        c.bit_rate = int64_t(width) * height * fps / 4;
        c.qmin = 2;
        c.qmax = 8;
    }
    result = avcodec_open2(&c, codec, nullptr);
    if (result < 0) {
        error = "cannot write the video " + path + ": the " + Encoder + " encoder refused: " + AvError(result);
        return false;
    }
    state->Stream = avformat_new_stream(state->Format, nullptr);
    if (!state->Stream) {
        error = "cannot write the video " + path + ": out of memory";
        return false;
    }
    state->Stream->time_base = c.time_base;
    // Copied only after the encoder is open, because opening it fills in the setup data that the
    // header needs.
    avcodec_parameters_from_context(state->Stream->codecpar, &c);

    state->Frame->format = c.pix_fmt;
    state->Frame->width = width;
    state->Frame->height = height;
    result = av_frame_get_buffer(state->Frame, 0);
    if (result < 0) {
        error = "cannot write the video " + path + ": " + AvError(result);
        return false;
    }

    // The file is created last, so a refused size, name or encoder leaves nothing on disk.
    result = avio_open(&state->Format->pb, TemporaryPath.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        error = "cannot write the video " + path + ": " + AvError(result);
        return false;
    }
    // From here on a failure must go through Abandon, since there is now a file to delete as well
    // as memory to free.
    State = std::move(state);
    // The MP4 muxer's edit list would end at the last frame's start and hide that frame.
    AVDictionary* muxing = nullptr;
    if (!webm)
        av_dict_set(&muxing, "use_editlist", "0", 0);
    result = avformat_write_header(State->Format, &muxing);
    // The muxer leaves options it did not use in the dictionary, so it is freed on success and on
    // failure alike.
    av_dict_free(&muxing);
    if (result < 0) {
        error = "cannot write the video " + path + ": " + AvError(result);
        Abandon();
        return false;
    }
    State->HeaderWritten = true;
    return true;
}

bool TVideoWriter::AddFrame(const TImage& image, std::string& error)
{
    if (!State) {
        error = "no video is being written";
        return false;
    }
    if (!image.Valid()) {
        error = "cannot write the video " + Path + ": an empty picture";
        Abandon();
        return false;
    }
    TState& s = *State;
    // The converter is built for one source size and kept while that size lasts. Pictures of
    // another size are accepted and scaled to the size given to Open, without keeping their
    // proportions.
    if (!s.Scaler || s.SourceWidth != image.Width || s.SourceHeight != image.Height) {
        sws_freeContext(s.Scaler);
        s.Scaler = sws_getContext(image.Width, image.Height, AV_PIX_FMT_RGB24, s.Codec->width, s.Codec->height,
                                  AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        s.SourceWidth = image.Width;
        s.SourceHeight = image.Height;
        if (!s.Scaler) {
            error = "cannot write the video " + Path + ": cannot convert its pictures";
            Abandon();
            return false;
        }
    }
    // The encoder may still hold the previous picture's buffer; this gives the frame a fresh one
    // in that case, so that picture is not overwritten.
    int result = av_frame_make_writable(s.Frame);
    if (result >= 0) {
        const uint8_t* planes[1] = {image.Rgb.data()};
        const int strides[1] = {image.Width * 3};
        sws_scale(s.Scaler, planes, strides, 0, image.Height, s.Frame->data, s.Frame->linesize);
        // Counted in frames from 0: at 30 frames a second, number 45 is shown at 1.5 seconds.
        s.Frame->pts = Frames;
        result = s.Drain(s.Frame);
    }
    if (result < 0) {
        error = "cannot write the video " + Path + ": " + AvError(result);
        Abandon();
        return false;
    }
    ++Frames;
    return true;
}

bool TVideoWriter::Finish(std::string& error)
{
    if (!State) {
        error = "no video is being written";
        return false;
    }
    TState& s = *State;
    // The null frame makes the encoder release what it still holds. Those packets must be written
    // before the trailer, which completes the file.
    int result = s.Drain(nullptr);
    if (result >= 0)
        result = av_write_trailer(s.Format);
    if (result >= 0)
        result = avio_closep(&s.Format->pb);
    // avio reports a full disk only as its buffers go out, so the close is checked too.
    if (result < 0) {
        error = "cannot write the video " + Path + ": " + AvError(result);
        Abandon();
        return false;
    }
    // The state goes first, so the writer counts as closed whether or not the rename succeeds.
    State.reset();
    std::error_code failure;
    std::filesystem::rename(TemporaryPath, Path, failure);
    if (failure) {
        // The message is taken before the removal, which reuses and overwrites the same error
        // code.
        error = "cannot write the video " + Path + ": " + failure.message();
        std::filesystem::remove(TemporaryPath, failure);
        return false;
    }
    return true;
}
